// USERS.SYS in its two sizes, and PCBoard's day numbers.
#include <gtest/gtest.h>

#include <string>

#include "dropfile/data/pcboard/pcboard_fixtures.h"
#include "dropfile/pcboard.h"
#include "dropfile/record_dump.h"

namespace tempora {
namespace {

using testing::pcboard::Bytes;
using testing::pcboard::CallerUsersSys;
using testing::pcboard::Str;

// Day 1 is 1 January 1900. 1995-03-17 is 95 * 365 + 23 leap days + 31 + 28 + 17 = 34774.
TEST(JulianDayNumber, KnownDays) {
  struct Case {
    int year, month, day;
    unsigned expected;  // as the 16 stored bits
  };
  const Case cases[] = {
      {1900, 1, 1, 1},      {1995, 3, 17, 34774},  {1996, 2, 29, 35123}, {1996, 3, 1, 35124},
      {2000, 1, 1, 36525},  {1999, 12, 31, 36524}, {1996, 1, 31, 35094}, {1997, 2, 1, 35461},
      {1900, 0, 0, 0},      {2025, 1, 1, 45657},  // beyond 32767: the 16 bits read as unsigned
      {1995, 13, 5, 34703},                       // a month that is not one adds no days
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    // Taken as signed 16 bits, 45657 would be -19879 and not match the table.
    EXPECT_EQ(static_cast<std::uint16_t>(JulianDayNumber(c.year, c.month, c.day)), c.expected);
  }
}

TEST(JulianDayNumber, OfYymmddText) {
  struct Case {
    const char* text;
    unsigned expected;
  };
  // A two-digit year counts from 1900, so 000101 is day 1 and not a day in 2000. A blank counts as
  // a zero here: 9603 1 is 1996-03-01.
  const Case cases[] = {
      {"950317", 34774}, {"991231", 36524}, {"      ", 0}, {"000101", 1}, {"9603 1", 35124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(static_cast<std::uint16_t>(JulianOfYymmdd(c.text)), c.expected);
  }
}

// Lists what the reader must make of the CallerUsersSys bytes. The bytes themselves go into
// usersSys as well, because EncodeUsersSys is given no file and has to take from the record what
// it does not change. The alias is left to the test, as it depends on the version.
SessionRecord ExpectedCaller(const Bytes& users, std::int16_t version) {
  SessionRecord r;
  r.usersSysVersion = version;
  r.userName = "JOHN PUBLIC";
  r.city = "SPRINGFIELD";
  r.password = "SECRET";
  r.dataPhone = std::string("217-555-0100\0\0", 14);  // trimmed of blanks only
  r.homePhone = "217-555-0199";
  r.expertMode = "Y";
  r.protocol = "Z";
  r.securityLevel = 1200;
  r.timesOn = 57;
  r.pageLength = 23;
  r.uploads = 7;
  r.downloads = 9;
  r.comment = "LIKES THE BANK";
  r.elapsedToday = 15;
  r.pcboard.bytesDownloadedToday = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
  r.pcboard.lastConference = 7;
  r.pcboard.totalBytesDownloaded = 123456789;
  r.pcboard.totalBytesUploaded = -2;
  r.pcboard.deleteFlag = 0x44;
  r.pcboard.usersSys.assign(users.view().begin(), users.view().end());
  return r;
}

TEST(UsersSysDecode, BothRecordSizes) {
  struct Case {
    const char* name;
    long version;
    std::size_t fileSize;
    std::size_t kept;
    std::string alias;
  };
  const Case cases[] = {
      {"version 1499: 258 bytes", 1499, 258, 258, ""},
      {"version 1499 ignores what follows", 1499, 285, 258, ""},
      {"version 1500: 285 bytes with the alias", 1500, 285, 285, "TIMEKEEPER"},
      {"version 2000", 2000, 285, 285, "TIMEKEEPER"},
      {"a negative version is below 1500", -1, 285, 258, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The full 285 bytes are built and then cut, so the rows differ in version and length alone:
    // 1499 keeps 258 of 285 bytes, while 1500 keeps them all.
    Bytes users = CallerUsersSys(c.version, 285);
    const Bytes file(users.str().substr(0, c.fileSize));
    SessionRecord actual;
    // A leftover alias shows whether the reader clears it when the file gives none.
    actual.alias = "before";
    DecodeUsersSys(file.view(), actual, 0);

    SessionRecord expected =
        ExpectedCaller(Bytes(users.str().substr(0, c.kept)), static_cast<std::int16_t>(c.version));
    expected.alias = c.alias;
    EXPECT_SAME_RECORD(actual, expected);
  }
}

TEST(UsersSysDecode, AliasMarker) {
  struct Case {
    const char* name;
    std::string marker;
    std::string alias;
  };
  // The marker sits at offset 258, just after the bytes of the short form, and the 26 alias bytes
  // follow it up to 285. The character 0 turns the alias off; a zero byte does not.
  const Case cases[] = {
      {"character 0: no alias", "0", ""},
      {"character 1", "1", "TIMEKEEPER"},
      {"a zero byte still takes the alias", std::string(1, '\0'), "TIMEKEEPER"},
      {"a blank", " ", "TIMEKEEPER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes users = CallerUsersSys(1500, 285);
    users.Text(258, c.marker);
    SessionRecord r;
    DecodeUsersSys(users.view(), r, 0);
    EXPECT_EQ(r.alias, c.alias);
  }
}

TEST(UsersSysDecode, CleanedAndTrimmedTexts) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::size_t width;
    std::string field;
    std::string SessionRecord::*member;
    std::string expected;
  };
  // In cleaned fields a NUL becomes a blank before the trimming, so NULs at the ends vanish and
  // two inside leave two blanks. The home phone is trimmed of blanks only, and its NUL stays as a
  // fourth character.
  const Case cases[] = {
      {"name and NULs: two names, one blank", 40, 26, "JOHN PUBLIC", &SessionRecord::userName,
       "JOHN PUBLIC"},
      {"NULs inside a name become blanks", 40, 26, std::string("JOHN\0\0PUBLIC", 12),
       &SessionRecord::userName, "JOHN  PUBLIC"},
      {"leading NULs are cleaned too", 66, 25, std::string("\0\0CITY", 6), &SessionRecord::city,
       "CITY"},
      {"comment cleaned", 158, 31, std::string(" NICE \0", 7), &SessionRecord::comment, "NICE"},
      {"home phone keeps its NULs", 118, 14, std::string("555\0          ", 14),
       &SessionRecord::homePhone, std::string("555\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes users = CallerUsersSys(1500, 285);
    users.Padded(c.offset, c.width, c.field, '\0');
    SessionRecord r;
    DecodeUsersSys(users.view(), r, 0);
    EXPECT_EQ(r.*c.member, c.expected);
  }
}

TEST(UsersSysDecode, ShortFileIsInputPastEnd) {
  struct Case {
    const char* name;
    long version;
    std::size_t size;
  };
  // Version 1500 needs all 285 bytes, so the 258 that satisfy an older version are too short for
  // it.
  const Case cases[] = {
      {"empty", 1400, 0},
      {"257 bytes", 1400, 257},
      {"version 1500 with 258 bytes", 1500, 258},
      {"version 1500 with 284 bytes", 1500, 284},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes users(CallerUsersSys(c.version, 285).str().substr(0, c.size));
    SessionRecord r;
    try {
      DecodeUsersSys(users.view(), r, 0);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), err::InputPastEnd);
    }
  }
}

TEST(UsersSysEncode, WritesTheDoorsFieldsInBothSizes) {
  for (std::size_t size : {std::size_t{258}, std::size_t{285}}) {
    SCOPED_TRACE(size);
    const long version = size == 285 ? 1500 : 1400;
    SessionRecord r;
    DecodeUsersSys(CallerUsersSys(version, size).view(), r, 0);
    r.protocol = "XMODEM";
    r.securityLevel = 70000;  // low 16 bits: 4464
    r.pageLength = 24;
    r.uploads = 65537;
    r.downloads = -3;
    r.elapsedToday = 15;
    r.sysopTimeAdjust = -5;  // the sysop gave 5 minutes
    r.expirationDate = "991231";
    r.alias = "NEWALIAS";
    // Read but not written back.
    r.userName = "SOMEONE ELSE";
    r.timesOn = 99;
    r.comment = "CHANGED";

    // The expected bytes are the caller's file with the door's fields laid over it, so a write to
    // some other offset fails the test, as does writing back the name, times on or comment changed
    // above.
    Bytes expected = CallerUsersSys(version, size);
    expected.U8(39, 1).Text(134, "16:07 ").Text(141, "X").I16(145, 4464).U8(149, 24);
    // 65537 wraps to 1 in 16 bits. Minutes today are 15 + (-5) = 10, since time the sysop gave is
    // a negative adjustment, and 991231 is day 36524.
    expected.I16(150, 1).I16(152, -3).I16(220, 10).I16(222, 36524);
    expected.I32(250, 0).I32(254, 0);
    // The short form has no room for the alias, so NEWALIAS is dropped there.
    if (size == 285) expected.Padded(259, 26, "NEWALIAS", ' ');

    EXPECT_EQ(Str(EncodeUsersSys(r, "16:07:33", 9932)), expected.str());
  }
}

// yymmdd cannot tell 2025 from 1925: while the date is the one read from
// the USERS file, the day number PCBoard wrote stays.
TEST(UsersSysEncode, ExpirationDayNumber) {
  struct Case {
    const char* name;
    std::string asRead;
    std::string now;
    unsigned expected;
  };
  const Case cases[] = {
      {"a date of this century as read keeps PCBoard's number", "250101", "250101", 45657},
      {"a changed date is computed", "250101", "991231", 36524},
      {"six blanks, changed from a date, give 0", "250101", "      ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord r;
    DecodeUsersSys(CallerUsersSys(1500, 285).I16(222, 45657).view(), r, 0);
    // EncodeUsersSys compares this text with expirationDate to choose between the stored number
    // and a new one. Computed afresh, 250101 would be 1925 and give 9132.
    r.pcboard.expirationDateAsRead = c.asRead;
    r.expirationDate = c.now;
    const std::string out = Str(EncodeUsersSys(r, "12:00:00", 9932));
    ASSERT_EQ(out.size(), 285u);
    // Low byte first: 36524 is 0x8EAC, so 0xAC comes at 222 and 0x8E at 223. Going through
    // unsigned char keeps bytes from 0x80 up from turning negative.
    EXPECT_EQ(static_cast<unsigned>(static_cast<unsigned char>(out[222])) |
                  static_cast<unsigned>(static_cast<unsigned char>(out[223])) << 8,
              c.expected);
  }
}

TEST(UsersSysEncode, CarriedFieldsComeFromTheRecord) {
  SessionRecord r;
  DecodeUsersSys(CallerUsersSys(1500, 285).view(), r, 0);
  r.pcboard.lastConference = 12;
  r.pcboard.totalBytesDownloaded = 5;
  r.pcboard.totalBytesUploaded = 6;
  r.pcboard.deleteFlag = 0;
  r.pcboard.bytesDownloadedToday = {std::byte{9}, std::byte{8}, std::byte{7}, std::byte{6}};
  const std::string out = Str(EncodeUsersSys(r, "00:00:00", 9932));
  ASSERT_EQ(out.size(), 285u);
  EXPECT_EQ(out.substr(154, 4), "\x09\x08\x07\x06");
  // Eleven bytes, low byte first: the conference in 2, the two totals in 4 bytes apiece and the
  // delete flag in 1.
  EXPECT_EQ(out.substr(226, 11), std::string("\x0c\x00\x05\x00\x00\x00\x06\x00\x00\x00\x00", 11));
}

TEST(UsersSysEncode, ValuesThatDoNotFitAreOverflow) {
  struct Case {
    const char* name;
    std::int16_t pageLength;
    std::int16_t elapsedToday;
    std::int16_t sysopTimeAdjust;
  };
  // Page length is stored in one byte, 0 to 255, and the minutes are the sum of the two fields, so
  // 32767 + 1 is out of range. Unlike the security level and uploads, these are not cut to their
  // low bits.
  const Case cases[] = {
      {"page length 256", 256, 15, 0},
      {"page length -1", -1, 15, 0},
      {"minutes today past 32767", 23, 32767, 1},
      {"minutes today below -32768", 23, -32768, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord r;
    DecodeUsersSys(CallerUsersSys(1400, 258).view(), r, 0);
    r.pageLength = c.pageLength;
    r.elapsedToday = c.elapsedToday;
    r.sysopTimeAdjust = c.sysopTimeAdjust;
    try {
      EncodeUsersSys(r, "12:00:00", 9932);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), err::Overflow);
      // The number handed to EncodeUsersSys as its last argument has to come back as the fault's
      // location.
      EXPECT_EQ(f.location(), 9932);
    }
  }
}

}  // namespace
}  // namespace tempora
