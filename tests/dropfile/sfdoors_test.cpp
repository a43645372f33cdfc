/*
 * Holds the SFDOORS.DAT reader and writer to a stored fixture and to copies of it with one line
 * replaced. Decode starts from a fresh SessionRecord and reads at the fixed moment 16:20 on
 * 03-15-95, so no result depends on the day the tests run. The writing tests get their record from
 * the reader, so they show which lines survive the round trip and which the writer puts in another
 * form.
 */
#include "dropfile/sfdoors.h"

#include <gtest/gtest.h>

#include "dropfile/text_lines.h"
#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

const ReadMoment& kMoment = testing::kFixtureMoment;

SessionRecord Decode(const std::string& bytes) {
  SessionRecord record;
  DecodeSfdoorsDat(bytes, kMoment, record);
  return record;
}

std::string FixtureWith(int number, const std::string& text) {
  return testing::FixtureWithLine("sfdoors.dat", kSfdoorsLines, number, text);
}

// Line numbers count from 1 and the vector from 0, hence the minus one. Splitting without trimming
// lets stray blanks from the writer fail the comparison.
std::string WrittenLine(const std::string& bytes, int number) {
  return SplitLines(EncodeSfdoorsDat(Decode(bytes)), kSfdoorsLines, false).at(number - 1);
}

TEST(SfdoorsDat, FixtureReadsIntoEveryField) {
  SessionRecord r;
  r.dropFileKind = DropFileKind::SfdoorsDat;
  r.localDisplay = -1;
  r.lastCallDate = "03-15-95";
  r.logonMinute = 980;  // the clock's: line 15 only gives the text
  r.timesOn = 1;
  r.userRecordNumber = 17;
  r.userName = "ADA QUILL";
  r.password = "SECRET7";
  r.firstName = "ADA";
  r.connectSpeed = "38400";
  r.comPort = 2;
  r.minutesLeftAtEntry = 45;
  r.sfdoors.line8 = 9;
  r.sfdoors.line9 = "x9";
  r.sfdoors.ansiLine = "true";
  r.ansiActive = -1;
  r.ansiAvailable = -1;
  r.securityLevel = 110;
  r.uploads = 12;
  r.downloads = 340;
  r.minutesAllowed = 60;
  r.sfdoors.logonSeconds = 45000;
  r.logonTimeText = "12:30";
  r.sfdoors.line16 = 30;
  r.sfdoors.line17 = "x17";
  r.sfdoors.line18 = "x18";
  r.sfdoors.line19 = "x19";
  r.sfdoors.line20 = "x20";
  r.errorCorrected = -1;
  r.sfdoors.line22 = "x22";
  r.sfdoors.line23 = "x23";
  r.nodeNumber = 3;
  r.sfdoors.line25 = 0;
  r.sfdoors.filesToday = 3;
  r.sfdoors.kbDailyLimit = 20;
  r.sfdoors.kbDownloadedToday = 150;
  r.sfdoors.kbUploadedTotal = 5120;
  r.sfdoors.kbDownloadedTotal = 20480;
  r.homePhone = "503-555-0142";
  r.city = "Port Vesta, OR";
  r.sfdoors.line33 = "x33";
  SessionRecord actual = Decode(testing::DataFile("sfdoors.dat"));
  EXPECT_SAME_RECORD(actual, r);
}

TEST(SfdoorsDat, FixtureWritesBackByteForByte) {
  SessionRecord record = Decode(testing::DataFile("sfdoors.dat"));
  // The file's 45 goes to minutesLeftAtEntry; minutesLeft is worked out separately, so the test
  // sets it before writing.
  record.minutesLeft = 38;
  EXPECT_EQ(EncodeSfdoorsDat(record), testing::DataFile("sfdoors_expected.dat"));
}

TEST(SfdoorsDat, LinesThatChangeOrStay) {
  struct Case {
    const char* name;
    int line;
    const char* read;
    const char* written;
  };
  const Case cases[] = {
      {"speed 0 is local", 5, "0", "0"},
      {"speed text kept", 5, "14400/ARQ", "14400/ARQ"},
      {"no speed digits", 5, "LOCAL", "0"},
      {"ANSI word kept as read", 10, "true", "true"},
      {"FALSE kept", 21, "FALSE", "FALSE"},
      {"lower-case true is true", 21, "true", "TRUE"},
      {"anything else is FALSE", 21, "yes", "FALSE"},
      {"time amount written as read", 16, "45", "45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrittenLine(FixtureWith(c.line, c.read), c.line), c.written);
  }
  // The round trip above hides that 0 is held as the word LOCAL, so the record itself is looked
  // at.
  EXPECT_EQ(Decode(FixtureWith(5, "0")).connectSpeed, "LOCAL");
  EXPECT_EQ(Decode(FixtureWith(10, "FALSE")).ansiActive, 0);
}

TEST(SfdoorsDat, LogonSecondsBecomeHoursAndMinutes) {
  struct Case {
    const char* seconds;
    const char* text;
  };
  // 3725 is 1 hour, 2 minutes and 5 seconds: the seconds are dropped and neither number gets a
  // leading zero, so the text is 1:2.
  const Case cases[] = {{"45000", "12:30"}, {"3725", "1:2"}, {"0", "0:0"}, {"86399", "23:59"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    SessionRecord record = Decode(FixtureWith(15, c.seconds));
    EXPECT_EQ(record.logonTimeText, c.text);
    // 980 is the 16:20 of the reading moment (16 * 60 + 20); the seconds in the row must not move
    // it.
    EXPECT_EQ(record.logonMinute, 980);
  }
}

TEST(SfdoorsDat, ThirtyTwoLineFileIsWrittenWith32) {
  std::string shortFile = JoinLines(SplitLines(testing::DataFile("sfdoors.dat"), 32, false));
  SessionRecord record = Decode(shortFile);
  record.minutesLeft = 38;
  EXPECT_EQ(EncodeSfdoorsDat(record),
            JoinLines(SplitLines(testing::DataFile("sfdoors_expected.dat"), 32, false)));
}

TEST(SfdoorsDat, OverflowIsReportedAtTheReader) {
  try {
    Decode(FixtureWith(24, "70000"));
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::Overflow);
    EXPECT_EQ(fault.location(), 120);
  }
}

}  // namespace
}  // namespace tempora
