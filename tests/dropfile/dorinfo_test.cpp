/*
 * Checks the DORINFO decoder and encoder on bytes in memory, with one fixture file as the usual
 * starting point. Decode turns bytes, a path and a fixed moment into a fresh SessionRecord, which
 * a test compares with expected fields or hands to EncodeDorinfoDef to compare the text that comes
 * back. FixtureWith swaps a single line of the fixture, so an edge case differs from the good file
 * in that line alone. Faults pass through the helpers to the test that expects them.
 */
#include "dropfile/dorinfo.h"

#include <gtest/gtest.h>

#include "dropfile/text_lines.h"
#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

using testing::LineCase;
const ReadMoment& kMoment = testing::kFixtureMoment;

// The path matters as well as the bytes: the node number comes from the file name, and the default
// path gives node 3.
SessionRecord Decode(const std::string& bytes,
                     std::string_view path = "/srv/bbs/node3/DORINFO3.DEF") {
  SessionRecord record;
  DecodeDorinfoDef(bytes, path, kMoment, record);
  return record;
}

std::string FixtureWith(int number, const std::string& text) {
  return testing::FixtureWithLine("DORINFO3.DEF", kDorinfoLines, number, text);
}

TEST(DorinfoDef, FixtureReadsIntoEveryField) {
  SessionRecord r;
  r.dropFileKind = DropFileKind::DorinfoDef;
  r.dorinfo.bbsName = "The Inkwell BBS";
  r.dorinfo.sysopFirstName = "Rowan";
  r.dorinfo.sysopLastName = "Vale";
  r.comPortText = "COM2";
  r.comPort = 2;
  r.dorinfo.speedLine = "2400 BAUD,N,8,1";
  r.connectSpeed = "2400";
  r.dorinfo.line6 = "0";
  r.firstName = "ADA";
  r.lastName = "QUILL";
  r.userName = "ADA QUILL";
  r.city = "Port Vesta, OR";
  r.graphicsText = "1";
  r.ansiAvailable = -1;
  r.securityLevel = 30;
  r.minutesLeftAtEntry = 45;
  r.dorinfo.line13 = "1";
  r.nodeNumber = 3;
  r.localDisplay = -1;
  r.lockedSpeed = "2400";
  r.logonTimeText = "16:20";
  // 16:20 is 16 * 60 + 20 = 980 minutes after midnight.
  r.logonMinute = 980;
  r.timesOn = 1;
  r.lastCallDate = "01-01-80";
  SessionRecord actual = Decode(testing::DataFile("DORINFO3.DEF"));
  EXPECT_SAME_RECORD(actual, r);
}

TEST(DorinfoDef, FixtureWritesBackByteForByte) {
  SessionRecord record = Decode(testing::DataFile("DORINFO3.DEF"));
  record.minutesLeft = 38;
  EXPECT_EQ(EncodeDorinfoDef(record), testing::DataFile("dorinfo3_expected.def"));
}

TEST(DorinfoDef, NodeFromTheFileName) {
  struct Case {
    const char* path;
    int node;
  };
  // The digit after DORINFO is the node, in either letter case; a letter, a zero or nothing in
  // that place falls back to node 1.
  const Case cases[] = {
      {"DORINFO1.DEF", 1},          {"/bbs/DORINFO3.DEF", 3}, {"/bbs/dorinfo7.def", 7},
      {"C:\\BBS\\DORINFOA.DEF", 1}, {"/bbs/DORINFO.DEF", 1},  {"/bbs/DORINFO0.DEF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Decode(testing::DataFile("DORINFO3.DEF"), c.path).nodeNumber, c.node);
  }
}

TEST(DorinfoDef, EdgeCasesOfSingleLines) {
  const LineCase cases[] = {
      {"port 0 is local", 4, "COM0",
       [](const SessionRecord& r) {
         EXPECT_EQ(r.comPort, 0);
         EXPECT_EQ(r.localMode, -1);
         EXPECT_EQ(r.isSysop, -1);
         EXPECT_EQ(r.connectSpeed, "LOCAL");
         EXPECT_EQ(r.lockedSpeed, "LOCAL");
         EXPECT_EQ(SplitLines(EncodeDorinfoDef(r), 4, false)[3], "COM0");
       }},
      {"short port text is local", 4, "1",
       [](const SessionRecord& r) { EXPECT_EQ(r.localMode, -1); }},
      {"speed without a blank", 5, "19200",
       [](const SessionRecord& r) {
         // The speed is the text before the first blank, as 2400 in 2400 BAUD,N,8,1. With no blank
         // the field stays empty, yet the line is still written back whole.
         EXPECT_EQ(r.connectSpeed, "");
         EXPECT_EQ(SplitLines(EncodeDorinfoDef(r), 5, false)[4], "19200");
       }},
      {"graphics 2", 10, "2", [](const SessionRecord& r) { EXPECT_EQ(r.ansiAvailable, -1); }},
      {"graphics 0", 10, "0", [](const SessionRecord& r) { EXPECT_EQ(r.ansiAvailable, 0); }},
      {"negative security written without a blank", 11, "-5",
       [](const SessionRecord& r) {
         EXPECT_EQ(SplitLines(EncodeDorinfoDef(r), 11, false)[10], "-5");
       }},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Decode(FixtureWith(c.line, c.text)));
  }
}

TEST(DorinfoDef, EmptyLine13IsLeftOut) {
  std::string twelve = JoinLines(SplitLines(testing::DataFile("DORINFO3.DEF"), 12, false));
  SessionRecord record = Decode(twelve);
  record.minutesLeft = 38;
  std::string expected =
      JoinLines(SplitLines(testing::DataFile("dorinfo3_expected.def"), 12, false));
  EXPECT_EQ(EncodeDorinfoDef(record), expected);
}

TEST(DorinfoDef, OverflowIsReportedAtTheReader) {
  try {
    // 99999 is above 32767, the largest 16-bit value. The fault is caught by hand because its
    // number and location are checked too.
    Decode(FixtureWith(12, "99999"));
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::Overflow);
    EXPECT_EQ(fault.location(), 40);
  }
}

}  // namespace
}  // namespace tempora
