/*
 * Checks USERINFO.DAT read on top of a record that DOOR.SYS has already filled, the writing of it,
 * and how the path of that companion file is found. The order matters: DecodeUserinfoDat changes
 * the fields its file gives and leaves the others, so DOOR.SYS has to be read first. Its reader
 * takes no ReadMoment, and the logon time comes from the file.
 */
#include "dropfile/userinfo.h"

#include <gtest/gtest.h>

#include "dropfile/door_sys.h"
#include "dropfile/text_lines.h"
#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

std::string FixtureWith(int number, const std::string& text) {
  return testing::FixtureWithLine("userinfo.dat", kUserinfoLines, number, text);
}

TEST(UserinfoDat, FixtureReplacesWhatDoorSysGave) {
  SessionRecord fromDoorSys;
  DecodeDoorSys(testing::DataFile("door.sys"), ReadMoment{"16:20", "03-15-95"}, fromDoorSys);
  SessionRecord actual = fromDoorSys;
  DecodeUserinfoDat(testing::DataFile("userinfo.dat"), actual);

  // Starting from a copy of the DOOR.SYS record means a field wrongly cleared or changed by the
  // second file shows up as a difference.
  SessionRecord r = fromDoorSys;
  r.dropFileKind = DropFileKind::UserinfoDat;
  r.userName = "Ada M Quill";
  r.connectSpeed = "57600";
  r.userinfo.line3 = "x3";
  r.userinfo.line4 = "Y";
  r.errorCorrected = 0;
  r.userinfo.logonLine = "15:10 rest";
  r.logonTimeText = "15:10";
  // 15 * 60 + 10, from the time at the start of the logon line and not from the 16:20 given to
  // DOOR.SYS.
  r.logonMinute = 910;
  r.userinfo.line7 = "x7";
  r.minutesLeftAtEntry = 50;
  r.userinfo.line9 = "x9";
  r.userinfo.line10 = 1;
  r.userinfo.line11 = 2;
  r.userinfo.line12 = "x12";
  r.userinfo.line13 = 3;
  r.userinfo.line14 = "x14";
  r.alias = "Quillpen";
  r.userinfo.line16 = "x16";
  r.userinfo.line17 = 100000;
  r.userinfo.line18 = 200000;
  r.lastScanDate = "03/12/95";
  EXPECT_SAME_RECORD(actual, r);
  // What USERINFO.DAT does not give stays as DOOR.SYS said.
  EXPECT_EQ(actual.comPort, 2);
  EXPECT_EQ(actual.securityLevel, 110);
}

TEST(UserinfoDat, FixtureWritesBackByteForByte) {
  SessionRecord record;
  DecodeUserinfoDat(testing::DataFile("userinfo.dat"), record);
  record.minutesLeft = 38;
  EXPECT_EQ(EncodeUserinfoDat(record), testing::DataFile("userinfo_expected.dat"));
}

TEST(UserinfoDat, LowerCaseYIsNoErrorCorrection) {
  SessionRecord record;
  // Set to true beforehand, so that 0 shows the reader cleared it.
  record.errorCorrected = -1;
  DecodeUserinfoDat(FixtureWith(5, "y"), record);
  EXPECT_EQ(record.errorCorrected, 0);
  EXPECT_EQ(SplitLines(EncodeUserinfoDat(record), 5, false)[4], "N");
}

TEST(UserinfoDat, CompanionDoorSysPath) {
  // The folder is kept with either kind of slash, and the new name follows the case of the old
  // one.
  EXPECT_EQ(CompanionDoorSysPath("/bbs/node1/USERINFO.DAT"), "/bbs/node1/DOOR.SYS");
  EXPECT_EQ(CompanionDoorSysPath("/bbs/node1/userinfo.dat"), "/bbs/node1/door.sys");
  EXPECT_EQ(CompanionDoorSysPath("C:\\WC\\USERINFO.DAT"), "C:\\WC\\DOOR.SYS");
  EXPECT_EQ(CompanionDoorSysPath("USERINFO.DAT"), "DOOR.SYS");
}

TEST(UserinfoDat, OverflowIsReportedAtTheReader) {
  SessionRecord record;
  try {
    DecodeUserinfoDat(FixtureWith(10, "32768"), record);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::Overflow);
    EXPECT_EQ(fault.location(), 75);
  }
}

}  // namespace
}  // namespace tempora
