/*
 * Checks CALLINFO.BBS in both directions: text decoded into a session record, and the record
 * encoded back to text. Single-line tests replace one line of the fixture and inspect the record,
 * and where the written form matters they encode it again and look at the same line. Several lines
 * are held twice, once as raw text and once as an interpreted value, so that a line can be written
 * back unchanged even when its meaning was normalised. Numbers that do not fit their field surface
 * as a Fault.
 */
#include "dropfile/callinfo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dropfile/text_lines.h"
#include "dropfile/time_keeping.h"
#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

using testing::LineCase;
SessionRecord Decode(const std::string& bytes) {
  SessionRecord record;
  DecodeCallinfoBbs(bytes, record);
  return record;
}

std::string FixtureWith(int number, const std::string& text) {
  return testing::FixtureWithLine("callinfo.bbs", kCallinfoLines, number, text);
}

TEST(CallinfoBbs, FixtureReadsIntoEveryField) {
  SessionRecord r;
  r.dropFileKind = DropFileKind::CallinfoBbs;
  r.userName = "Ada Quill";
  r.connectSpeed = "9600";
  r.city = "Port Vesta, OR";
  r.securityLevel = 110;
  r.minutesLeftAtEntry = 45;
  r.graphicsText = "COLOR";
  r.ansiAvailable = -1;
  r.password = "SECRET7";
  r.userRecordNumber = 17;
  r.minutesUsed = 12;
  r.callinfo.line10 = "Y";
  r.callinfo.logonLine = "14:05:33";
  r.logonTimeText = "14:05";
  // Minutes since midnight: 14 * 60 + 5. The seconds of the raw line are dropped here but stay in
  // logonLine.
  r.logonMinute = 845;
  r.callinfo.conferences = "1,2,5";
  r.callinfo.filesToday = 3;
  r.callinfo.kbDailyLimit = 20;
  r.callinfo.kbDownloadedToday = 150;
  r.callinfo.line16 = 2048;
  r.homePhone = "503-555-0142";
  r.callinfo.lastCallLine = "03/14/95 09:12";
  r.lastCallDate = "03-14-95";
  r.expertMode = "N";
  r.protocol = "Z";
  r.lastScanDate = "03/10/95";
  r.timesOn = 42;
  r.pageLength = 24;
  r.callinfo.line24 = "X";
  r.uploads = 12;
  r.downloads = 340;
  r.callinfo.line27 = "0";
  r.callinfo.localLine = "REMOTE";
  r.comPortText = "COM2";
  r.comPort = 2;
  r.birthDate = "04/01/70";
  r.lockedSpeed = "38400";
  r.callinfo.line32 = "8N1";
  r.callinfo.connectMessage = "CONNECT 14400/ARQ/V32/MNP";
  // Follows from the letters MNP in the connect message above.
  r.errorCorrected = -1;
  r.callinfo.line34 = "x34";
  r.nodeNumber = 3;
  r.callinfo.line36 = "x36";
  r.localDisplay = -1;
  SessionRecord actual = Decode(testing::DataFile("callinfo.bbs"));
  EXPECT_SAME_RECORD(actual, r);
}

TEST(CallinfoBbs, FixtureWritesBackByteForByte) {
  SessionRecord record = Decode(testing::DataFile("callinfo.bbs"));
  // The door starts at minute 980 and it is now 987, so 7 of the 45 minutes are gone. The
  // recomputation has to come before the encoding, because the expected file is that of a caller 7
  // minutes into the door.
  record.doorStartMinute = 980;
  RecomputeTime(record, 987);
  EXPECT_EQ(EncodeCallinfoBbs(record), testing::DataFile("callinfo_expected.bbs"));
}

TEST(CallinfoBbs, SpeedCodesBothWays) {
  struct Case {
    const char* code;
    const char* speed;
    Flag local;
  };
  // Codes 0 to 5 are translated on reading and translated back on writing. Other text, such as 6
  // or 14400, passes through untouched both ways, and only code 5 marks the session as local.
  const Case cases[] = {
      {"0", "2400", 0},  {"1", "300", 0},    {"2", "1200", 0}, {"3", "9600", 0},
      {"4", "19200", 0}, {"5", "LOCAL", -1}, {"6", "6", 0},    {"14400", "14400", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SessionRecord record = Decode(FixtureWith(2, c.code));
    EXPECT_EQ(record.connectSpeed, c.speed);
    EXPECT_EQ(record.localMode, c.local);
    std::vector<std::string> out = SplitLines(EncodeCallinfoBbs(record), kCallinfoLines, false);
    EXPECT_EQ(out[1], c.code);
    EXPECT_EQ(out[2], "Port Vesta, OR");  // later lines keep their place
  }
}

TEST(CallinfoBbs, EdgeCasesOfSingleLines) {
  const LineCase cases[] = {
      {"lower-case color is not ANSI", 6, "color",
       [](const SessionRecord& r) { EXPECT_EQ(r.ansiAvailable, 0); }},
      {"date with more text", 18, "03/17/95 more",
       [](const SessionRecord& r) {
         // The date is cut out and gets dashes, while the raw line keeps its extra text for
         // writing.
         EXPECT_EQ(r.lastCallDate, "03-17-95");
         EXPECT_EQ(SplitLines(EncodeCallinfoBbs(r), 18, false)[17], "03/17/95 more");
       }},
      {"MNP anywhere", 33, "V42bisMNP5",
       [](const SessionRecord& r) { EXPECT_EQ(r.errorCorrected, -1); }},
      {"no MNP", 33, "CONNECT 2400",
       [](const SessionRecord& r) { EXPECT_EQ(r.errorCorrected, 0); }},
      {"LOCAL on line 28 with a valid port", 28, "local",
       [](const SessionRecord& r) {
         EXPECT_EQ(r.localMode, -1);
         EXPECT_EQ(r.connectSpeed, "LOCAL");
         EXPECT_EQ(r.comPort, 2);
       }},
      {"bare port digit", 29, "1",
       [](const SessionRecord& r) {
         // A digit without the COM prefix is not taken as a port, so the session counts as local;
         // the text itself still goes back to the file as read.
         EXPECT_EQ(r.comPort, 0);
         EXPECT_EQ(r.localMode, -1);
         EXPECT_EQ(SplitLines(EncodeCallinfoBbs(r), 29, false)[28], "1");
       }},
      {"port 16", 29, "COM16", [](const SessionRecord& r) { EXPECT_EQ(r.connectSpeed, "LOCAL"); }},
      {"node 0 becomes 1", 35, "0", [](const SessionRecord& r) { EXPECT_EQ(r.nodeNumber, 1); }},
      {"empty locked speed stays empty", 31, "",
       [](const SessionRecord& r) { EXPECT_EQ(r.lockedSpeed, ""); }},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Decode(FixtureWith(c.line, c.text)));
  }
}

TEST(CallinfoBbs, ThirtyLineFileGetsNodeOneAndIsWrittenWithAll36) {
  std::string shortFile = JoinLines(SplitLines(testing::DataFile("callinfo.bbs"), 30, false));
  SessionRecord record = Decode(shortFile);
  EXPECT_EQ(record.nodeNumber, 1);
  EXPECT_EQ(record.errorCorrected, 0);
  std::string written = EncodeCallinfoBbs(record);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 36);
  std::vector<std::string> out = SplitLines(written, 36, false);
  EXPECT_EQ(out[30], "");
  EXPECT_EQ(out[34], "1");
}

TEST(CallinfoBbs, OverflowIsReportedAtTheReader) {
  try {
    // 40000 is above 32767, the most a page length can hold. Reaching the next statement means
    // nothing was thrown, which fails the test.
    Decode(FixtureWith(23, "40000"));
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::Overflow);
    EXPECT_EQ(fault.location(), 20);
  }
}

}  // namespace
}  // namespace tempora
