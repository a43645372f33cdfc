/*
 * Checks the DOOR32.SYS reader by decoding the fixture, single-line variations of it and a short
 * file with LF line ends. The decoder gets a fixed moment from which the logon time is filled in.
 * One test carries the decoded time on into RecomputeTime, since the fixture's minutes lie close
 * to the 16-bit limit.
 */
#include "dropfile/door32.h"

#include <gtest/gtest.h>

#include "dropfile/time_keeping.h"
#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

const ReadMoment& kMoment = testing::kFixtureMoment;

SessionRecord Decode(const std::string& bytes) {
  SessionRecord record;
  DecodeDoor32Sys(bytes, kMoment, record);
  return record;
}

std::string FixtureWith(int number, const std::string& text) {
  return testing::FixtureWithLine("door32.sys", kDoor32Lines, number, text);
}

TEST(Door32Sys, FixtureReadsIntoEveryField) {
  SessionRecord r;
  r.dropFileKind = DropFileKind::Door32Sys;
  r.door32.commType = 2;
  r.door32.commHandle = 5;
  r.connectSpeed = "115200";
  r.lockedSpeed = "115200";
  r.door32.bbsId = "Inkwell Board 2.1";
  r.userRecordNumber = 17;
  r.userName = "Ada Quill";
  r.alias = "Inkwell";
  r.securityLevel = 110;
  r.minutesLeftAtEntry = 32699;
  r.door32.emulation = 1;
  r.graphicsText = "1";
  r.ansiAvailable = -1;
  r.nodeNumber = 3;
  r.localDisplay = -1;
  r.logonTimeText = "16:20";
  r.logonMinute = 980;
  r.timesOn = 1;
  r.lastCallDate = "01-01-80";
  SessionRecord actual = Decode(testing::DataFile("door32.sys"));
  EXPECT_SAME_RECORD(actual, r);
}

TEST(Door32Sys, LineTypesAndEmulation) {
  SessionRecord local = Decode(FixtureWith(1, "0"));
  EXPECT_EQ(local.door32.commType, 0);
  EXPECT_EQ(local.localMode, -1);
  // A local session keeps the speed from the file here; the DOOR.SYS reader replaces it with
  // LOCAL.
  EXPECT_EQ(local.connectSpeed, "115200");
  EXPECT_EQ(Decode(FixtureWith(1, "1")).localMode, 0);
  EXPECT_EQ(Decode(FixtureWith(2, "-1")).door32.commHandle, -1);
  EXPECT_EQ(Decode(FixtureWith(10, "0")).ansiAvailable, 0);
  EXPECT_EQ(Decode(FixtureWith(10, "3")).ansiAvailable, -1);
}

TEST(Door32Sys, LargeMinutesLeftKeepCountingDown) {
  SessionRecord record = Decode(testing::DataFile("door32.sys"));
  record.doorStartMinute = 980;
  // A negative adjustment adds time: 32699 - 10 + 200 is 32889, which is capped at 32767. With the
  // adjustment removed, 32699 - 10 gives 32689, so the cap must not stick between calls.
  record.sysopTimeAdjust = -200;  // the sysop gave time on top
  RecomputeTime(record, 990);
  EXPECT_EQ(record.minutesLeft, 32767);
  record.sysopTimeAdjust = 0;
  RecomputeTime(record, 990);
  EXPECT_EQ(record.minutesLeft, 32689);
}

TEST(Door32Sys, ShortUnixFileAndOverflow) {
  // Lines after the third are absent, so the name is empty and the time left is 0.
  SessionRecord shortRecord = Decode("2\n7\n38400\n");
  EXPECT_EQ(shortRecord.door32.commHandle, 7);
  EXPECT_EQ(shortRecord.connectSpeed, "38400");
  EXPECT_EQ(shortRecord.userName, "");
  EXPECT_EQ(shortRecord.minutesLeftAtEntry, 0);
  try {
    Decode(FixtureWith(9, "40000"));
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::Overflow);
    EXPECT_EQ(fault.location(), kDoor32ReadLocation);
  }
}

}  // namespace
}  // namespace tempora
