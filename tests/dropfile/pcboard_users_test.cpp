// The caller's 400-byte USERS record decoded and encoded back.
#include <gtest/gtest.h>

#include <string>

#include "dropfile/data/pcboard/pcboard_fixtures.h"
#include "dropfile/pcboard.h"
#include "dropfile/record_dump.h"

namespace tempora {
namespace {

using testing::RecordDump;
using testing::pcboard::Bytes;
using testing::pcboard::Str;
using testing::pcboard::UsersRecord;

TEST(PcboardUsersDecode, FieldsOfEachKind) {
  const Bytes users = UsersRecord(0x10);

  // What both kinds yield. The last call date is turned into mm-dd-yy, while the scan and
  // expiration dates stay in the file's yymmdd order. The expiration date is also kept a second
  // time as read, and the raw 400 bytes are kept for encoding.
  SessionRecord datesOnly;
  datesOnly.lastCallDate = "03-17-95";
  datesOnly.lastScanDate = "950301";
  datesOnly.expirationDate = "991231";
  datesOnly.pcboard.expirationDateAsRead = "991231";
  std::copy(users.view().begin(), users.view().end(), datesOnly.pcboard.usersRecord.begin());

  // Copied from the smaller expectation, so kind 1 is checked for the dates and raw bytes too.
  SessionRecord everything = datesOnly;
  everything.city = "SPRINGFIELD";
  everything.dataPhone = "217-555-0100";
  everything.homePhone = "217-555-0199";
  everything.expertMode = "Y";
  everything.protocol = "Z";
  everything.securityLevel = 110;
  everything.timesOn = 57;
  everything.pageLength = 23;
  // The counter is read as signed 16-bit, so 40000 turns into -25536.
  everything.uploads = 40000 - 65536;
  everything.downloads = 9;
  everything.comment = "LIKES THE BANK                ";  // all 30 bytes
  everything.elapsedToday = 15;

  struct Case {
    const char* name;
    DropFileKind kind;
    // A reference, not a copy: the two records above must outlive the table.
    const SessionRecord& expected;
  };
  const Case cases[] = {
      {"kind 1", DropFileKind::PcboardSys, everything},
      {"kind 2 takes only the dates", DropFileKind::UsersSys, datesOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord actual;
    DecodeUsersRecord(users.view(), c.kind, actual, 50);
    EXPECT_EQ(RecordDump(actual), RecordDump(c.expected));
    // Catches differences in the raw record bytes, which the text dump does not print.
    EXPECT_TRUE(actual == c.expected);
  }
}

TEST(PcboardUsersDecode, ShortRecordIsInputPastEnd) {
  const Bytes users = UsersRecord(0x10);
  SessionRecord r;
  try {
    // One byte short of a full record.
    DecodeUsersRecord(users.view().first(399), DropFileKind::PcboardSys, r, 50);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.errorNumber(), err::InputPastEnd);
    EXPECT_EQ(f.location(), 50);
  }
}

TEST(PcboardUsersEncode, UnchangedRecordComesBackByteForByte) {
  SessionRecord r;
  DecodeUsersRecord(UsersRecord(0x10).view(), DropFileKind::PcboardSys, r, 50);
  // Holds only if every decoded field encodes to exactly the bytes it came from and all others are
  // taken from the stored raw copy.
  EXPECT_EQ(Str(EncodeUsersRecord(r, 9930)), UsersRecord(0x10).str());
}

TEST(PcboardUsersEncode, WritesTheDoorsFields) {
  SessionRecord r;
  DecodeUsersRecord(UsersRecord(0x10).view(), DropFileKind::PcboardSys, r, 50);
  // Too long for its field: the first 24 characters are written and the rest is dropped without a
  // fault.
  r.city = "A CITY WHOSE NAME IS LONGER THAN THE FIELD";
  r.dataPhone = "555";
  r.homePhone = "";
  r.lastCallDate = "12-25-96";
  r.expertMode = "NO";
  r.protocol = "";
  r.lastScanDate = "961201";
  // The highest value one byte can hold, and the page length of 0 below is the lowest; both must
  // be accepted.
  r.securityLevel = 255;
  r.timesOn = -1;
  r.pageLength = 0;
  r.uploads = 70000;  // low 16 bits: 4464
  // Counters wrap where byte fields would fault: 65538 - 65536 = 2.
  r.downloads = 65535 + 3;
  r.comment = "x";
  r.expirationDate = "9712";
  r.elapsedToday = 99;  // not written: PCBoard keeps its own count here

  Bytes expected = UsersRecord(0x10);
  expected.Text(25, "A CITY WHOSE NAME IS LON");
  expected.Padded(61, 13, "555", ' ').Padded(74, 13, "", ' ');
  // The date is reordered from "12-25-96" to "961225", and an empty protocol is written as a
  // blank.
  expected.Text(87, "961225").Text(98, "N").Text(99, " ").Text(101, "961201");
  expected.U8(107, 255).I16(108, -1).U8(110, 0).I16(111, 4464).I16(113, 2);
  // Short texts are filled with blanks to the field width, so no old characters survive behind "x"
  // or "9712".
  expected.Padded(123, 30, "x", ' ').Text(185, "9712  ");
  EXPECT_EQ(Str(EncodeUsersRecord(r, 9930)), expected.str());
}

TEST(PcboardUsersEncode, LastCallDateRoundTrip) {
  Bytes users = UsersRecord(0x10);
  users.Text(87, "950317");
  SessionRecord r;
  // Kind 2 is enough here because it decodes the dates as well.
  DecodeUsersRecord(users.view(), DropFileKind::UsersSys, r, 50);
  EXPECT_EQ(r.lastCallDate, "03-17-95");
  EXPECT_EQ(Str(EncodeUsersRecord(r, 9930)).substr(87, 6), "950317");
}

TEST(PcboardUsersEncode, ByteFieldsOutOfRangeAreOverflow) {
  struct Case {
    const char* name;
    // Both types are wider than the single byte they are written to, so the encoder has to check
    // the range itself. Each row breaks one limit by one and keeps the other value valid, which
    // ties the fault to a single field.
    std::int32_t securityLevel;
    std::int16_t pageLength;
  };
  const Case cases[] = {
      {"security 256", 256, 23},
      {"security -1", -1, 23},
      {"page length 256", 110, 256},
      {"page length -1", 110, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord r;
    r.securityLevel = c.securityLevel;
    r.pageLength = c.pageLength;
    try {
      EncodeUsersRecord(r, 9930);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), err::Overflow);
      EXPECT_EQ(f.location(), 9930);
    }
  }
}

}  // namespace
}  // namespace tempora
