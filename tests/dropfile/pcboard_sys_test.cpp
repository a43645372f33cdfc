// PCBOARD.SYS decoded into the session record and encoded back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dropfile/data/pcboard/pcboard_fixtures.h"
#include "dropfile/pcboard.h"
#include "dropfile/record_dump.h"

namespace tempora {
namespace {

using testing::RecordDump;
using testing::pcboard::Bytes;
using testing::pcboard::CallerPcboardSys;
using testing::pcboard::Str;

// The fields that both kinds take from PCBOARD.SYS.
SessionRecord SharedExpectation(const Bytes& sys) {
  // Starts from a default record, so any field not set below is expected to keep its default. The
  // four fields on which the kinds differ are missing on purpose, and each case supplies them.
  SessionRecord r;
  r.connectSpeed = "14400";
  r.lockedSpeed = "38400";
  r.localDisplay = -1;
  r.printerOn = 0;
  r.pageBell = -1;
  r.callerAlarm = 0;
  r.pcbSysopFlag = "";
  r.errorCorrected = -1;
  // Derived from the graphics byte at offset 11: "Y" gives -1 here and text "Y", while any other
  // letter tried in this file gives 0 and "N".
  r.ansiAvailable = -1;
  r.graphicsText = "Y";
  r.pcbNodeChat = "A";
  r.userRecordNumber = 3;
  // Follows from the record number: 1 gives -1, and 3 gives 0.
  r.isSysop = 0;
  r.firstName = "JOHN";
  // Minutes since midnight, so 14:05 is 14 * 60 + 5 = 845.
  r.logonMinute = 845;
  r.logonTimeText = "14:05";
  r.minutesAllowed = 60;
  // The file counts in kilobytes and the record in bytes: 100 * 1024 = 102400.
  r.downloadBytesAllowed = 102400;
  r.conference = "2";
  r.minutesLeftAtEntry = 48;
  r.nodeNumber = 2;
  r.comPort = 1;
  // Decoding also keeps the raw bytes. Encoding needs them to give back the parts of the file that
  // have no field of their own.
  std::copy(sys.view().begin(), sys.view().end(), r.pcboard.pcboardSys.begin());
  return r;
}

TEST(PcboardSysDecode, EveryFieldOfTheCallerRecord) {
  const Bytes sys = CallerPcboardSys();
  struct Case {
    const char* name;
    DropFileKind kind;
    // Runs for both kinds. For kind 2 it restates the values set before decoding, which is how the
    // test shows that those fields were not touched.
    std::function<void(SessionRecord&)> onlyKind1;
  };
  const Case cases[] = {
      {"kind 1 takes every field", DropFileKind::PcboardSys,
       [](SessionRecord& r) {
         r.password = "SECRET";
         r.minutesUsed = 12;
         // Decoding keeps the blanks on both sides; trimming happens only when kind 1 is encoded.
         r.pcbLanguage = " FR ";
         r.userName = "JOHN Q PUBLIC";
       }},
      // USERS.SYS supplies the name and password; the language and minutes
      // used stay as they were.
      {"kind 2 leaves four fields alone", DropFileKind::UsersSys,
       [](SessionRecord& r) {
         r.password = "before";
         r.minutesUsed = 7;
         r.pcbLanguage = "before";
         r.userName = "before";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord actual;
    // Marker values that differ from what the fixture holds, so a field that was skipped can be
    // told from one that was decoded.
    actual.password = "before";
    actual.minutesUsed = 7;
    actual.pcbLanguage = "before";
    actual.userName = "before";
    DecodePcboardSys(sys.view(), c.kind, actual, 50);

    SessionRecord expected = SharedExpectation(sys);
    c.onlyKind1(expected);
    EXPECT_SAME_RECORD(actual, expected);
  }
}

TEST(PcboardSysDecode, FieldVariants) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    std::function<bool(const SessionRecord&)> holds;
  };
  // Each row edits one or two fields by byte offset. Flags are two characters wide and only "-1"
  // counts as true, so "1 " decodes to 0. Two-byte numbers are signed: 40000 reads as 40000 -
  // 65536 = -25536. Kilobytes are multiplied after that, so -2 gives -2048 and 32767 gives
  // 33553408, which needs more than 16 bits.
  const Case cases[] = {
      {"a flag other than -1 is false", [](Bytes& b) { b.Text(0, "1 "); },
       [](const SessionRecord& r) { return r.localDisplay == 0; }},
      {"-1 in the printer toggle is true", [](Bytes& b) { b.Text(2, "-1"); },
       [](const SessionRecord& r) { return r.printerOn == -1; }},
      {"error correction other than -1", [](Bytes& b) { b.Text(9, " 0"); },
       [](const SessionRecord& r) { return r.errorCorrected == 0; }},
      {"graphics N", [](Bytes& b) { b.Text(11, "N"); },
       [](const SessionRecord& r) { return r.ansiAvailable == 0 && r.graphicsText == "N"; }},
      {"graphics y is not Y", [](Bytes& b) { b.Text(11, "y"); },
       [](const SessionRecord& r) { return r.ansiAvailable == 0 && r.graphicsText == "N"; }},
      {"connect speed local is upper-cased", [](Bytes& b) { b.Text(18, "local"); },
       [](const SessionRecord& r) { return r.connectSpeed == "LOCAL"; }},
      {"speeds are trimmed", [](Bytes& b) { b.Text(13, " 2400").Text(18, "300  "); },
       [](const SessionRecord& r) { return r.lockedSpeed == "2400" && r.connectSpeed == "300"; }},
      {"record 1 is the sysop", [](Bytes& b) { b.I16(23, 1); },
       [](const SessionRecord& r) { return r.userRecordNumber == 1 && r.isSysop == -1; }},
      {"record number is signed 16-bit", [](Bytes& b) { b.I16(23, 40000); },
       [](const SessionRecord& r) { return r.userRecordNumber == 40000 - 65536; }},
      {"a sysop flag is kept", [](Bytes& b) { b.Text(8, "S"); },
       [](const SessionRecord& r) { return r.pcbSysopFlag == "S"; }},
      {"a NUL sysop flag is not a blank", [](Bytes& b) { b.Text(8, std::string(1, '\0')); },
       [](const SessionRecord& r) { return r.pcbSysopFlag == std::string(1, '\0'); }},
      {"port digit 9", [](Bytes& b) { b.Text(125, "9"); },
       [](const SessionRecord& r) { return r.comPort == 9; }},
      {"port letter reads 0", [](Bytes& b) { b.Text(125, "C"); },
       [](const SessionRecord& r) { return r.comPort == 0; }},
      {"node number is an unsigned byte", [](Bytes& b) { b.U8(111, 200); },
       [](const SessionRecord& r) { return r.nodeNumber == 200; }},
      {"negative kilobytes", [](Bytes& b) { b.I16(63, -2); },
       [](const SessionRecord& r) { return r.downloadBytesAllowed == -2048; }},
      {"largest kilobytes", [](Bytes& b) { b.I16(63, 32767); },
       [](const SessionRecord& r) { return r.downloadBytesAllowed == 32767 * 1024; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each row, because the change edits the bytes in place and would otherwise
    // carry over into the next row.
    Bytes sys = CallerPcboardSys();
    c.change(sys);
    SessionRecord r;
    DecodePcboardSys(sys.view(), DropFileKind::PcboardSys, r, 50);
    // The predicate yields only true or false, so the whole record is printed to show what was
    // actually decoded.
    EXPECT_TRUE(c.holds(r)) << RecordDump(r);
  }
}

TEST(PcboardSysDecode, ShortRecordIsInputPastEnd) {
  const Bytes sys = CallerPcboardSys();
  // Empty, one byte, and 127 bytes. The last still contains the port digit at offset 125, yet it
  // is refused as well.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{127}}) {
    SCOPED_TRACE(size);
    SessionRecord r;
    try {
      DecodePcboardSys(sys.view().first(size), DropFileKind::PcboardSys, r, 50);
      // Reached only if decoding returns normally. It records a failure without leaving the loop,
      // so the remaining sizes are still tried.
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), err::InputPastEnd);
      // The last argument of the decoder comes back as the location of the fault.
      EXPECT_EQ(f.location(), 50);
    }
  }
}

TEST(PcboardSysEncode, WritesTheDoorsFieldsAndKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    DropFileKind kind;
    const char* language;  // what offset 80 holds afterwards
  };
  const Case cases[] = {
      {"kind 1 also writes the trimmed language", DropFileKind::PcboardSys, "FR  "},
      {"kind 2 leaves the language", DropFileKind::UsersSys, " FR "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord r;
    // Decoded as kind 1 in both cases, so the language " FR " is in the record even when kind 2 is
    // encoded. That proves the encoder, not an empty field, decides whether offset 80 changes.
    DecodePcboardSys(CallerPcboardSys().view(), DropFileKind::PcboardSys, r, 50);
    r.localDisplay = 0;
    r.printerOn = 1;  // set by the door itself: any nonzero value is true
    r.pageBell = 0;
    r.callerAlarm = -1;
    r.minutesLeft = 31;
    r.minutesUsed = 25;
    // Must come out as 50 at offset 63, since the file has room for whole kilobytes only.
    r.downloadBytesAllowed = 51300;  // 50.09 kilobytes
    r.graphicsText = "NO";
    r.pcbSysopFlag = "";
    r.pcbNodeChat = "B";
    // Not written back: PCBOARD.SYS keeps what the BBS wrote.
    r.connectSpeed = "LOCAL";
    r.userName = "SOMEONE ELSE";
    r.minutesLeftAtEntry = 999;

    // Expectation begins as the untouched fixture and gets only the edits below, so a stray write
    // anywhere else in the record fails the comparison.
    Bytes expected = CallerPcboardSys();
    // Flags go back as two characters, " 0" or "-1". The printer value 1 is therefore normalised
    // to "-1", the one spelling that the decoder reads as true.
    expected.Text(0, " 0").Text(2, "-1").Text(4, " 0").Text(6, "-1");
    expected.I16(109, 31).I16(63, 50).I16(54, 25);
    // "NO" shrinks to the single letter "N", and an empty sysop flag becomes a blank, the reverse
    // of decoding. For kind 1, " FR " is trimmed and padded again to four characters, giving "FR
    // ".
    expected.Text(11, "N").Text(8, " ").Text(12, "B").Text(80, c.language);

    EXPECT_EQ(Str(EncodePcboardSys(r, c.kind, 9931)), expected.str());
  }
}

TEST(PcboardSysEncode, HundredKilobytesRoundTrip) {
  SessionRecord r;
  DecodePcboardSys(CallerPcboardSys().view(), DropFileKind::PcboardSys, r, 50);
  // Stops the test here if decoding is already wrong, as the encoded bytes would then say nothing
  // about the encoder.
  ASSERT_EQ(r.downloadBytesAllowed, 102400);
  r.minutesLeft = 48;
  r.minutesUsed = 12;
  const auto out = EncodePcboardSys(r, DropFileKind::PcboardSys, 9931);
  // 102400 / 1024 = 100 = 0x64, stored low byte first. The explicit length 2 is required: without
  // it the string would end at the zero byte and hold one character.
  EXPECT_EQ(Str(out).substr(63, 2), std::string("\x64\x00", 2));
}

TEST(PcboardSysEncode, AllowanceBeyondSixteenBitsIsOverflow) {
  SessionRecord r;
  // This is 32768 kilobytes, one more than a signed 16-bit field can hold. The encoder must fault
  // instead of wrapping to -32768.
  r.downloadBytesAllowed = 32768 * 1024;
  try {
    EncodePcboardSys(r, DropFileKind::PcboardSys, 9931);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.errorNumber(), err::Overflow);
    EXPECT_EQ(f.location(), 9931);
  }
}

}  // namespace
}  // namespace tempora
