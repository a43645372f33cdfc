/*
 * Tests the 56-byte form of an account record and the rules for its key and its daily counters.
 * Encoding and decoding are checked against fixed offsets and against each other, in both
 * directions, so that damaged records and 8-bit names keep their bytes. The texts have fixed
 * widths: blanks fill a short one and a long one is cut. The last test covers the change of day,
 * which works on a record in memory.
 */
#include "app/account_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tempora {
namespace {

// The bytes become ints so that they compare directly with number lists. The caller must keep
// offset + width within the 56 bytes.
std::vector<int> Slice(const AccountRecordBytes& bytes, std::size_t offset, std::size_t width) {
  std::vector<int> out;
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<int>(bytes[offset + i]));
  return out;
}

// The cast through unsigned char matters where char is signed: 0xE9 would otherwise become -23 and
// not match the byte value 233.
std::vector<int> TextBytes(std::string_view text) {
  std::vector<int> out;
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

TEST(AccountRecord, FieldsSitAtTheirOffsetsLittleEndian) {
  AccountRecord record;
  record.accountName = "Ann Lee";
  record.balance = -2;
  record.lastDate = "12-21-1994";
  record.depositedToday = 300;
  record.withdrawnToday = -300;
  const AccountRecordBytes bytes = EncodeAccountRecord(record);

  struct Case {
    const char* field;
    std::size_t offset;
    std::vector<int> expected;
  };
  // Each offset is the sum of the widths before it: 40, then 40 + 2 = 42, 42 + 10 = 52 and 52 + 2
  // = 54. The low byte comes first: 300 is 0x012C, stored as 2C 01, and -300 is 0xFED4, stored as
  // D4 FE.
  const Case cases[] = {
      {"accountName", 0, TextBytes("Ann Lee" + std::string(33, ' '))},
      {"balance", 40, {0xFE, 0xFF}},
      {"lastDate", 42, TextBytes("12-21-1994")},
      {"depositedToday", 52, {0x2C, 0x01}},
      {"withdrawnToday", 54, {0xD4, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(Slice(bytes, c.offset, c.expected.size()), c.expected);
  }
}

TEST(AccountRecord, DecodeThenEncodeKeepsEveryByte) {
  struct Case {
    const char* name;
    AccountRecordBytes bytes;
  };
  AccountRecordBytes ascending{};
  // The values wrap at 256 (i = 7 gives 264, stored as 8). As 37 is odd, no two of the 56 bytes
  // are equal, so a swapped or misplaced byte shows up.
  for (std::size_t i = 0; i < ascending.size(); ++i)
    ascending[i] = static_cast<std::byte>(i * 37 + 5);
  AccountRecordBytes allOnes{};
  allOnes.fill(std::byte{0xFF});
  AccountRecordBytes zeros{};
  const Case cases[] = {{"pattern", ascending}, {"all 0xFF", allOnes}, {"all zero", zeros}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AccountRecord decoded = DecodeAccountRecord(c.bytes);
    // Decoding keeps the full width, blanks and zero bytes included; trimming here would lose
    // bytes on the way back.
    EXPECT_EQ(decoded.accountName.size(), kAccountNameWidth);
    EXPECT_EQ(decoded.lastDate.size(), kAccountDateWidth);
    EXPECT_EQ(EncodeAccountRecord(decoded), c.bytes);
  }
}

TEST(AccountRecord, EncodeThenDecodeGivesTheRecordBack) {
  struct Case {
    const char* name;
    AccountRecord record;
  };
  // The texts must already have their full width, because decoding returns padded ones: a bare
  // "Zed" would come back with 37 blanks and compare unequal.
  const Case cases[] = {
      {"limits", {AccountKey("Zed"), INT16_MIN, "01-01-2000", INT16_MAX, INT16_MIN}},
      {"full-width name", {std::string(40, 'x'), 32767, "02-29-2024", -1, 1}},
      {"8-bit name", {AccountKey("Jos\xE9 \x80\xFF"), 12, "12-31-1999", 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeAccountRecord(EncodeAccountRecord(c.record)), c.record);
  }
}

TEST(AccountRecord, EncoderPadsAndCutsTexts) {
  AccountRecord record;
  record.accountName = std::string(45, 'n');
  record.lastDate = "1-2";
  const AccountRecord back = DecodeAccountRecord(EncodeAccountRecord(record));
  EXPECT_EQ(back.accountName, std::string(40, 'n'));
  EXPECT_EQ(back.lastDate, "1-2       ");
}

TEST(AccountKey, PadsOrCutsToFortyKeepingCase) {
  struct Case {
    const char* name;
    std::string userName;
    std::string key;
  };
  // Because blanks fill the key, "Bo" and "Bo " end up with the same one, just as names that
  // differ only after the 40th character do.
  const Case cases[] = {
      {"short", "ann lee", "ann lee" + std::string(33, ' ')},
      {"empty", "", std::string(40, ' ')},
      {"exactly 40", std::string(40, 'A'), std::string(40, 'A')},
      {"41 cut", std::string(40, 'A') + "B", std::string(40, 'A')},
      {"trailing blank kept", "Bo ", "Bo " + std::string(37, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccountKey(c.userName), c.key);
  }
}

TEST(AccountRecord, NewRecordStartsAtZeroToday) {
  const AccountRecord record = NewAccountRecord("Ann", "03-04-2026");
  EXPECT_EQ(record, (AccountRecord{AccountKey("Ann"), 0, "03-04-2026", 0, 0}));
}

TEST(RollOverDay, ResetsCountersOnALaterDayOnly) {
  struct Case {
    const char* name;
    std::string lastDate;
    std::string today;
    bool resets;
  };
  // Dates are month first, so they can't be compared as plain text: "12-31-2026" sorts after
  // "01-01-2027" although it is the earlier day. A last date that can't be read counts as past and
  // resets the counters.
  const Case cases[] = {
      {"same day", "05-06-2026", "05-06-2026", false},
      {"next day", "05-06-2026", "05-07-2026", true},
      {"clock set back a day", "05-06-2026", "05-05-2026", false},
      {"clock set back a year", "01-01-2027", "12-31-2026", false},
      {"same day other year", "05-06-2025", "05-06-2026", true},
      {"next month", "01-31-2026", "02-01-2026", true},
      {"damaged last date", "05-0x-2026", "05-01-2026", true},
      {"blank last date", "          ", "05-01-2026", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountRecord record{AccountKey("Ann"), 77, c.lastDate, 30, -30};
    RollOverDay(record, c.today);
    // The balance of 77 stays in both outcomes. The date moves only together with a reset, so a
    // clock set back leaves the later date standing.
    const AccountRecord expected = c.resets
                                       ? AccountRecord{AccountKey("Ann"), 77, c.today, 0, 0}
                                       : AccountRecord{AccountKey("Ann"), 77, c.lastDate, 30, -30};
    EXPECT_EQ(record, expected);
  }
}

}  // namespace
}  // namespace tempora
