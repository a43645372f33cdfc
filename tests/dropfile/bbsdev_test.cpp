/*
 * Feeds whole BBSDEV.DRP files to the decoder and checks the session record that comes out. Most
 * tests swap one line of the fixture, by its 1-based number, and look at the field which that line
 * drives. The time left is worked out from an absolute logoff moment, so the decoder is handed a
 * fixed epoch that agrees with the fixtures' clock. The last test goes through ReadDropFile
 * instead, with a file on disk and a stubbed environment lookup.
 */
#include "dropfile/bbsdev.h"

#include <gtest/gtest.h>

#include <ctime>

#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

const ReadMoment& kMoment = testing::kFixtureMoment;

// 16:20:00 UTC on the fixtures' day, the moment line 11 is measured from.
std::int64_t FixtureEpoch() {
  // tm_year counts from 1900 and tm_mon from 0, so 95 and 2 mean March 1995. timegm reads the
  // fields as UTC; a local-time conversion would shift the expected minutes with the machine's
  // time zone.
  std::tm tm{};
  tm.tm_year = 95;
  tm.tm_mon = 2;
  tm.tm_mday = 15;
  tm.tm_hour = 16;
  tm.tm_min = 20;
  return static_cast<std::int64_t>(::timegm(&tm));
}

SessionRecord Decode(const std::string& bytes) {
  SessionRecord record;
  DecodeBbsdevDrp(bytes, kMoment, FixtureEpoch(), record);
  return record;
}

std::string FixtureWith(int number, const std::string& text) {
  return testing::FixtureWithLine("bbsdev.drp", kBbsdevLines, number, text);
}

TEST(BbsdevDrp, FixtureReadsIntoEveryField) {
  SessionRecord r;
  r.dropFileKind = DropFileKind::BbsdevDrp;
  r.bbsdev.version = "1.0";
  r.bbsdev.commType = "stdio";
  r.userName = "Inkwell";
  r.alias = "Inkwell";
  r.bbsdev.userKey = "u-4471";
  r.bbsdev.width = 132;
  r.pageLength = 50;
  r.graphicsText = "Y";
  r.ansiAvailable = -1;
  r.ansiActive = -1;
  r.bbsdev.ripText = "N";
  r.bbsdev.ctermVersion = "1.316";
  r.bbsdev.logoffTime = "1995-03-15T17:05:00Z";
  r.minutesLeftAtEntry = 45;
  r.characterSet = "IBM437";
  r.bbsdev.language = "en-GB";
  r.bbsdev.software = "Quill BBS 3.2";
  r.bbsdev.bbsName = "Quill Board";
  r.bbsdev.sysopName = "Mara Quill";
  r.bbsdev.level = "110";
  r.securityLevel = 110;
  r.nodeNumber = 3;
  r.localDisplay = -1;
  r.logonTimeText = "16:20";
  r.logonMinute = 980;
  r.timesOn = 1;
  r.lastCallDate = "01-01-80";
  EXPECT_SAME_RECORD(Decode(testing::DataFile("bbsdev.drp")), r);
}

TEST(BbsdevDrp, LogoffTimeGivesTheMinutesLeft) {
  struct Case {
    const char* line11;
    int minutes;
  };
  // Worked from 16:20: 00:30 the next day is 460 minutes to midnight plus 30, so 490. The 2040
  // date is millions of minutes away and is capped at 32767. Text that is no full timestamp counts
  // as no limit, not as zero minutes.
  const Case cases[] = {
      {"1995-03-15T17:05:00Z", 45},   // the fixture
      {"1995-03-15T17:05:59Z", 45},   // whole minutes only
      {"1995-03-16T00:30:00Z", 490},  // after midnight: the date counts
      {"1995-03-15T16:00:00Z", 0},    // already past
      {"2040-01-01T00:00:00Z", 32767},
      {"", kBbsdevUnlimitedMinutes},  // the BBS sets no limit
      {"17:05", kBbsdevUnlimitedMinutes},
      {"1995-13-15T17:05:00Z", kBbsdevUnlimitedMinutes},
      {"1995-03-15 17:05:00Z", kBbsdevUnlimitedMinutes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line11);
    EXPECT_EQ(Decode(FixtureWith(11, c.line11)).minutesLeftAtEntry, c.minutes);
  }
}

TEST(BbsdevDrp, LinesAsTheBbsWritesThem) {
  // LF line ends, a missing tail, a UTF-8 alias, the role words of line 17.
  std::string lf = testing::DataFile("bbsdev.drp");
  for (std::size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(Decode(lf).minutesLeftAtEntry, 45);
  EXPECT_EQ(Decode(lf).nodeNumber, 3);

  const SessionRecord shortFile = Decode("1.0\r\nsocket\r\n7\r\nAda\r\n");
  EXPECT_EQ(shortFile.bbsdev.commParams, "7");
  EXPECT_EQ(shortFile.userName, "Ada");
  EXPECT_EQ(shortFile.nodeNumber, 0);
  EXPECT_EQ(shortFile.minutesLeftAtEntry, kBbsdevUnlimitedMinutes);

  // The two bytes of the accented letter become the single code page 437 byte 0x89; the snowman
  // has no place there and becomes one question mark.
  EXPECT_EQ(Decode(FixtureWith(4, "Zo\xc3\xab \xe2\x98\x83")).userName, "Zo\x89 ?");
  EXPECT_EQ(Decode(FixtureWith(12, "x-klingon")).characterSet, "x-klingon");
  EXPECT_EQ(Decode(FixtureWith(17, "sysop")).isSysop, -1);
  EXPECT_EQ(Decode(FixtureWith(17, "cosysop")).isSysop, -1);
  EXPECT_EQ(Decode(FixtureWith(17, "110")).isSysop, 0);
  EXPECT_EQ(Decode(FixtureWith(8, "N")).ansiActive, 0);
  EXPECT_EQ(Decode(FixtureWith(19, "N")).localDisplay, 0);
  // A page length beyond 16 bits is capped here, where the CALLINFO.BBS reader raises an overflow
  // fault.
  EXPECT_EQ(Decode(FixtureWith(7, "65535")).pageLength, 32767);
  EXPECT_EQ(Decode(FixtureWith(2, "local")).localMode, -1);
}

TEST(BbsdevDrp, TheEnvironmentNamesTheFile) {
  testing::ScratchDir dir;
  testing::StoppedClock clock{"03-15-1995", "16:20:00"};
  testing::WriteAll(dir / "node3.drp", testing::DataFile("bbsdev.drp"));
  DropFileContext context{clock, [&](std::string_view name) {
                            return name == "BBSDEV_DRP" ? dir / "node3.drp" : std::string();
                          }};
  SessionRecord record;
  // The bare name only selects the format; the path from the environment then replaces it in the
  // record.
  record.dropFilePath = "BBSDEV.DRP";
  ReadDropFile(KindForPath(record.dropFilePath), record, context);
  EXPECT_EQ(record.dropFileKind, DropFileKind::BbsdevDrp);
  EXPECT_EQ(record.dropFilePath, dir / "node3.drp");
  EXPECT_EQ(record.userName, "Inkwell");
  EXPECT_FALSE(HasWriter(DropFileKind::BbsdevDrp));
}

}  // namespace
}  // namespace tempora
