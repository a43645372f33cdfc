/*
 * Holds the TRIBBS.SYS reader and writer to a stored fixture and to copies with one line replaced.
 * Decode fills in a configured sysop's names before reading, so the tests can tell a name taken
 * from the file from one left as it was. The speed test also sends its record through the writer,
 * where the word LOCAL has to turn back into 0.
 */
#include "dropfile/tribbs.h"

#include <gtest/gtest.h>

#include "dropfile/text_lines.h"
#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

const ReadMoment& kMoment = testing::kFixtureMoment;

SessionRecord Decode(const std::string& bytes) {
  SessionRecord record;
  record.sysopFirstName = "Conf";
  record.sysopLastName = "Igured";
  record.sysopName = "Conf Igured";
  DecodeTribbsSys(bytes, kMoment, record);
  return record;
}

std::string FixtureWith(int number, const std::string& text) {
  return testing::FixtureWithLine("tribbs.sys", kTribbsLines, number, text);
}

TEST(TribbsSys, FixtureReadsIntoEveryField) {
  SessionRecord r;
  r.dropFileKind = DropFileKind::TribbsSys;
  r.userRecordNumber = 17;
  // The blanks after the name are kept, though the first name taken from it has none.
  r.userName = "Ada Quill  ";
  r.firstName = "Ada";
  r.password = "SECRET7";
  r.securityLevel = 110;
  r.expertMode = "N";
  r.ansiAvailable = -1;
  r.ansiActive = -1;
  r.minutesLeftAtEntry = 45;
  r.homePhone = "503-555-0142";
  r.city = "Port Vesta, OR";
  r.birthDate = "04/01/70";
  r.nodeNumber = 3;
  r.comPort = 2;
  r.connectSpeed = "38400";
  r.lockedSpeed = "38400";
  r.tribbs.flowControl = "RTS/CTS";
  r.errorCorrected = -1;
  r.tribbs.bbsName = "The Inkwell BBS";
  r.sysopName = "Rowan Vale";
  r.sysopFirstName = "Rowan";
  r.sysopLastName = "Vale";
  r.localDisplay = -1;
  r.logonTimeText = "16:20";
  r.logonMinute = 980;
  r.timesOn = 1;
  r.lastCallDate = "01-01-80";
  SessionRecord actual = Decode(testing::DataFile("tribbs.sys"));
  EXPECT_SAME_RECORD(actual, r);
}

TEST(TribbsSys, FixtureWritesBackByteForByte) {
  SessionRecord record = Decode(testing::DataFile("tribbs.sys"));
  record.minutesLeft = 38;
  EXPECT_EQ(EncodeTribbsSys(record), testing::DataFile("tribbs_expected.sys"));
}

TEST(TribbsSys, SpeedsAndSysopName) {
  SessionRecord bothZero = Decode(FixtureWith(13, "0"));
  EXPECT_EQ(bothZero.connectSpeed, "LOCAL");
  EXPECT_EQ(bothZero.lockedSpeed, "LOCAL");
  std::vector<std::string> out = SplitLines(EncodeTribbsSys(bothZero), kTribbsLines, false);
  EXPECT_EQ(out[12], "0");
  EXPECT_EQ(out[13], "0");

  // A name of one word replaces sysopName, trimmed, but cannot be split, so the first and last
  // names stay as Decode set them.
  SessionRecord oneWord = Decode(FixtureWith(18, "  Rowan  "));
  EXPECT_EQ(oneWord.sysopName, "Rowan");
  EXPECT_EQ(oneWord.sysopFirstName, "Conf");
  EXPECT_EQ(oneWord.sysopLastName, "Igured");

  EXPECT_EQ(Decode(FixtureWith(6, "N")).ansiActive, 0);
  EXPECT_EQ(Decode(FixtureWith(16, " y")).errorCorrected, 0);
  EXPECT_EQ(Decode(FixtureWith(1, "1")).isSysop, -1);
}

TEST(TribbsSys, OverflowIsReportedAtTheReader) {
  try {
    // 32768 is one past the largest signed 16-bit number.
    Decode(FixtureWith(7, "32768"));
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::Overflow);
    EXPECT_EQ(fault.location(), 73);
  }
}

}  // namespace
}  // namespace tempora
