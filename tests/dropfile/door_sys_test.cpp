/*
 * Covers DOOR.SYS from text to record, from record to text, and through the file layer on disk.
 * The in-memory tests decode the fixture or a copy with one line changed, then check fields or
 * encode the record again. Reading normalises some lines, so writing is tested separately for what
 * comes back changed and what comes back as read. The time left must be set or recomputed before
 * encoding wherever the whole output is compared, because decoding fills only the minutes at
 * entry. The file tests add the path, the file mode, leftover files and the faults for missing
 * paths.
 */
#include "dropfile/door_sys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "dropfile/text_lines.h"
#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

using testing::CrLfLines;
using testing::LineCase;
using testing::RecordDump;

const ReadMoment& kMoment = testing::kFixtureMoment;

SessionRecord Decode(const std::string& bytes) {
  SessionRecord record;
  DecodeDoorSys(bytes, kMoment, record);
  return record;
}

// The fixture's 52 lines with line `number` (1-based) replaced.
std::string FixtureWith(int number, const std::string& text) {
  return testing::FixtureWithLine("door.sys", kDoorSysLines, number, text);
}

// Shared by the in-memory and the on-disk reading tests, so a field added to the reader has to be
// added here once. Fields not assigned keep their defaults and are compared too; minutesLeft is
// one of them, since reading does not set it.
SessionRecord ExpectedFixtureRecord() {
  SessionRecord r;
  r.dropFileKind = DropFileKind::DoorSys;
  r.comPortText = "COM2:";
  r.comPort = 2;
  r.doorSys.connectSpeedText = "38400";
  r.connectSpeed = "38400";
  r.dataBits = 8;
  r.nodeNumber = 3;
  r.lockedSpeed = "115200";
  // Flags hold -1 for yes and 0 for no throughout the record.
  r.localDisplay = -1;
  r.printerOn = 0;
  r.pageBell = -1;
  r.callerAlarm = 0;
  r.userName = "Ada Quill";
  r.city = "Port Vesta, OR";
  r.homePhone = "503-555-0142";
  r.dataPhone = "503-555-0199";
  r.password = "SECRET7";
  r.securityLevel = 110;
  r.timesOn = 42;
  r.lastCallDate = "03-14-95";
  // Kept as text so that it can be written back exactly as read, leading zeros included.
  r.doorSys.secondsLeft = "2700";
  r.minutesLeftAtEntry = 45;
  r.graphicsText = "GR";
  r.ansiAvailable = -1;
  r.pageLength = 24;
  r.expertMode = "N";
  r.doorSys.conferences = "1,2,5";
  r.conference = "2";
  r.expirationDate = "12/31/99";
  r.userRecordNumber = 17;
  r.protocol = "Z";
  r.uploads = 12;
  r.downloads = 340;
  r.doorSys.kbDownloadedToday = 150;
  r.doorSys.kbDailyLimit = 2048;
  r.birthDate = "04/01/70";
  r.mainDirPath = "C:\\BBS\\";
  r.genDirPath = "C:\\BBS\\GEN\\";
  r.doorSys.sysopName = "Rowan Vale";
  r.alias = "Inkwell";
  r.doorSys.eventTime = "02:30";
  r.errorCorrected = -1;
  r.doorSys.ansiSupported = "Y";
  r.doorSys.recordLockingText = "Y";
  r.recordLocking = -1;
  r.doorSys.defaultColour = 7;
  r.doorSys.timeCredits = 0;
  // Tells a balance of 0 that stood in the file from a line that gave no number.
  r.doorSys.timeCreditsGiven = true;
  r.lastScanDate = "03/10/95";
  r.logonTimeText = "14:05";
  r.logonMinute = 14 * 60 + 5;
  r.doorSys.lastCallTime = "09:12";
  r.doorSys.filesPerDay = 20;
  r.doorSys.filesToday = 3;
  r.doorSys.kbUploadedTotal = 5120;
  r.doorSys.kbDownloadedTotal = 20480;
  r.comment = "Likes the slots";
  r.doorSys.doorsOpened = 6;
  r.doorSys.messagesLeft = 9;
  return r;
}

TEST(DoorSys, FixtureReadsIntoEveryField) {
  SessionRecord actual = Decode(testing::DataFile("door.sys"));
  SessionRecord expected = ExpectedFixtureRecord();
  EXPECT_SAME_RECORD(actual, expected);
}

TEST(DoorSys, FixtureWritesBackByteForByte) {
  SessionRecord record = Decode(testing::DataFile("door.sys"));
  // Time in the door is counted from this minute, not from the 14:05 logon.
  record.doorStartMinute = 16 * 60 + 20;
  RecomputeTime(record, 16 * 60 + 27);  // 7 minutes in the door: 45 - 7
  ASSERT_EQ(record.minutesLeft, 38);
  EXPECT_EQ(EncodeDoorSys(record), testing::DataFile("door_expected.sys"));
}

TEST(DoorSys, WrittenFileReadsBackToTheSameRecord) {
  SessionRecord record = Decode(testing::DataFile("door.sys"));
  // Both values differ from the fixture's 45 minutes and its 03-14-95, so the round trip shows
  // that the record's current values are written and not the ones first read.
  record.minutesLeft = 31;
  record.lastCallDate = "01-02-96";
  SessionRecord again = Decode(EncodeDoorSys(record));
  SessionRecord expected = record;
  expected.minutesLeftAtEntry = 31;  // line 19 carries the time left now
  expected.minutesLeft = 0;          // not read: recomputed by the session
  EXPECT_SAME_RECORD(again, expected);
}

TEST(DoorSys, LineCountFollowsTheDirectoryLines) {
  struct Case {
    const char* name;
    const char* mainDir;
    const char* genDir;
    std::size_t lines;
  };
  const Case cases[] = {
      {"no main directory", "", "C:\\BBS\\GEN\\", 32},
      {"main but no GEN directory", "C:\\BBS\\", "", 33},
      {"both directories", "C:\\BBS\\", "C:\\BBS\\GEN\\", 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord record = Decode(testing::DataFile("door.sys"));
    record.minutesLeft = 38;
    record.mainDirPath = c.mainDir;
    record.genDirPath = c.genDir;
    std::vector<std::string> expected =
        SplitLines(testing::DataFile("door_expected.sys"), c.lines, false);
    EXPECT_EQ(EncodeDoorSys(record), JoinLines(expected));
  }
}

TEST(DoorSys, EdgeCasesOfSingleLines) {
  const LineCase cases[] = {
      {"LOCAL port", 1, "local",
       [](const SessionRecord& r) {
         // The word LOCAL is replaced by a port name in the record, so it is COM0: that gets
         // written, and it reads back as local again.
         EXPECT_EQ(r.comPortText, "COM0:");
         EXPECT_EQ(r.comPort, 0);
         EXPECT_EQ(r.localMode, -1);
         EXPECT_EQ(r.connectSpeed, "LOCAL");
         std::vector<std::string> out = SplitLines(EncodeDoorSys(r), 2, false);
         EXPECT_EQ(out[0], "COM0:");
         EXPECT_EQ(out[1], "38400");  // the speed line as read, though the record says LOCAL
       }},
      {"port 16", 1, "COM16:",
       [](const SessionRecord& r) {
         // 15 is the highest port accepted. A higher one gives port 0 and a local session, but its
         // text is kept for writing.
         EXPECT_EQ(r.comPort, 0);
         EXPECT_EQ(r.localMode, -1);
         EXPECT_EQ(r.comPortText, "COM16:");
       }},
      {"port 0", 1, "COM0:", [](const SessionRecord& r) { EXPECT_EQ(r.connectSpeed, "LOCAL"); }},
      {"port 15", 1, "COM15",
       [](const SessionRecord& r) {
         // The upper end of the range, and the colon after the number is optional.
         EXPECT_EQ(r.comPort, 15);
         EXPECT_EQ(r.localMode, 0);
         EXPECT_EQ(r.connectSpeed, "38400");
       }},
      {"port text too short", 1, "CO",
       [](const SessionRecord& r) {
         // Text too short to hold a port number raises no fault; it is treated as a local session.
         EXPECT_EQ(r.comPort, 0);
         EXPECT_EQ(r.comPortText, "CO");
         EXPECT_EQ(r.connectSpeed, "LOCAL");
       }},
      {"graphics NG", 20, "NG", [](const SessionRecord& r) { EXPECT_EQ(r.ansiAvailable, 0); }},
      {"graphics rip", 20, "rip",
       [](const SessionRecord& r) {
         EXPECT_EQ(r.ansiAvailable, -1);
         EXPECT_EQ(r.graphicsText, "RIP");
       }},
      {"lower-case y is not yes", 38, "y",
       [](const SessionRecord& r) { EXPECT_EQ(r.errorCorrected, 0); }},
      {"record locking N", 40, "N",
       [](const SessionRecord& r) {
         EXPECT_EQ(r.recordLocking, 0);
         EXPECT_EQ(r.doorSys.recordLockingText, "N");
       }},
      {"four-digit year", 17, "03/14/1995",
       [](const SessionRecord& r) { EXPECT_EQ(r.lastCallDate, "03-14-95"); }},
      {"empty logon time takes the clock", 44, "",
       [](const SessionRecord& r) {
         // The clock supplies both forms, the text and the minute 980, so the two stay in step.
         EXPECT_EQ(r.logonTimeText, "16:20");
         EXPECT_EQ(r.logonMinute, 16 * 60 + 20);
       }},
      {"user 1 is the sysop", 26, "1", [](const SessionRecord& r) { EXPECT_EQ(r.isSysop, -1); }},
      {"number with trailing text", 21, "25 lines",
       [](const SessionRecord& r) { EXPECT_EQ(r.pageLength, 25); }},
      {"Linux directory", 33, "/srv/bbs/main/",
       [](const SessionRecord& r) { EXPECT_EQ(r.mainDirPath, "/srv/bbs/main/"); }},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Decode(FixtureWith(c.line, c.text)));
  }
}

TEST(DoorSys, WriteBackOfLinesThatChangeOnReading) {
  struct Case {
    const char* name;
    int line;
    std::string read;
    std::string written;
  };
  const Case cases[] = {
      {"LOCAL becomes COM0:", 1, "LOCAL", "COM0:"},
      {"graphics upper-cased", 20, "gr", "GR"},
      {"lower-case y written as N", 38, "y", "N"},
      {"slashes become dashes", 17, "11/05/94", "11-05-94"},
      {"seconds left unchanged", 18, "0099", "0099"},
      {"carried number as its value", 41, "07", "7"},
      {"trailing blanks dropped", 50, "  spaced out  ", "spaced out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> out =
        SplitLines(EncodeDoorSys(Decode(FixtureWith(c.line, c.read))), kDoorSysLines, false);
    // The case counts lines from 1, the vector from 0.
    EXPECT_EQ(out[c.line - 1], c.written);
  }
}

TEST(DoorSys, ShortAndUnixFiles) {
  std::vector<std::string> lines = SplitLines(testing::DataFile("door.sys"), 31, false);
  std::string shortFile = JoinLines(lines);
  SessionRecord record = Decode(shortFile);
  EXPECT_EQ(record.birthDate, "");
  EXPECT_EQ(record.mainDirPath, "");
  EXPECT_EQ(record.doorSys.messagesLeft, 0);
  EXPECT_EQ(record.logonTimeText, "16:20");  // line 44 missing: the clock
  std::string written = EncodeDoorSys(record);
  std::vector<std::string> out = SplitLines(written, 40, false);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 32);
  EXPECT_EQ(out[30], "2048");
  EXPECT_EQ(out[31], "");

  std::string unix;
  for (const std::string& line : SplitLines(testing::DataFile("door.sys"), kDoorSysLines, false))
    unix += line + "\n";
  SessionRecord fromUnix = Decode(unix);
  const SessionRecord fromDos = Decode(testing::DataFile("door.sys"));
  EXPECT_EQ(fromUnix.dropFileLineEnd, "\n");
  EXPECT_EQ(fromDos.dropFileLineEnd, "\r\n");
  const std::string unixWritten = EncodeDoorSys(fromUnix);
  EXPECT_EQ(unixWritten.find('\r'), std::string::npos) << "written back with the line ends read";
  // The line end belongs to the record and takes part in the comparison. It is made equal first,
  // so that the remaining fields must match whichever line ends were read.
  fromUnix.dropFileLineEnd = fromDos.dropFileLineEnd;
  EXPECT_TRUE(fromUnix == fromDos);
  // With the line end switched to CR LF, the same record must give the same lines as before, only
  // ended differently.
  EXPECT_EQ(EncodeDoorSys(fromUnix), JoinLines(SplitLines(unixWritten, kDoorSysLines, false)));
}

TEST(DoorSys, TimeCreditsAreAThirtyTwoBitCount) {
  // The BBSes of today count credits in 32 bits: 40000 is a caller's
  // balance, not an overflow.
  EXPECT_EQ(Decode(FixtureWith(42, "40000")).doorSys.timeCredits, 40000);
  EXPECT_EQ(SplitLines(EncodeDoorSys(Decode(FixtureWith(42, "40000"))), kDoorSysLines)[41],
            "40000");
  // A BBS that reads the credits back takes line 42 only when it starts
  // with a digit.
  for (const auto& [text, given] : {std::pair<const char*, bool>{"12", true},
                                    {"0", true},
                                    {"", false},
                                    {"-3", false},
                                    {"x5", false}}) {
    SCOPED_TRACE(text);
    // A single 0 counts as given, but a minus sign or a letter in front does not, even when digits
    // follow.
    EXPECT_EQ(Decode(FixtureWith(42, text)).doorSys.timeCreditsGiven, given);
  }
}

TEST(DoorSys, NumberTooLargeForItsFieldIsOverflowAtTheReader) {
  struct Case {
    const char* name;
    int line;
    const char* text;
  };
  // The first three lie exactly one step outside their range: 32767, -32768 and 2147483647 would
  // still fit. COM99999 is not treated as a local session the way COM16 is, because the number
  // itself cannot be held.
  const Case cases[] = {
      {"data bits 32768", 3, "32768"},
      {"minutes left -32769", 19, "-32769"},
      {"uploads beyond 32 bits", 28, "2147483648"},
      {"port beyond 16 bits", 1, "COM99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Decode(FixtureWith(c.line, c.text));
      ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.errorNumber(), err::Overflow);
      // The same location as for a missing file, so callers tell the two apart by the error
      // number.
      EXPECT_EQ(fault.location(), 30);
    }
  }
}

TEST(DoorSysFile, ReadAndWriteThroughTheFileLayer) {
  testing::ScratchDir dir;
  std::string path = dir / "door.sys";
  testing::WriteAll(path, testing::DataFile("door.sys"));
  // A mode set on purpose, so that the check after writing shows the file's permissions survive
  // being rewritten.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  testing::StoppedClock clock("03-15-1995", "16:20:09");
  DropFileContext context{clock, {}};

  SessionRecord record;
  record.dropFilePath = path;
  ReadDoorSys(record, context);
  SessionRecord expected = ExpectedFixtureRecord();
  // The path is the only difference from decoding the same bytes in memory.
  expected.dropFilePath = path;
  EXPECT_TRUE(record == expected) << RecordDump(record);

  record.minutesLeft = 38;
  WriteDoorSys(record, context);
  EXPECT_EQ(testing::ReadAll(path), testing::DataFile("door_expected.sys"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // door.sys itself is the one entry expected; a second one would be a leftover of the write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "temporary file left behind";
}

TEST(DoorSysFile, MissingFileThrowsMissingDropFile) {
  testing::ScratchDir dir;
  testing::StoppedClock clock("03-15-1995", "16:20:09");
  DropFileContext context{clock, {}};
  // A path to an absent file and a path that names nothing must end in the same exception.
  for (std::string path : {dir / "DOOR.SYS", std::string()}) {
    SCOPED_TRACE(path);
    SessionRecord record;
    record.dropFilePath = path;
    try {
      ReadDoorSys(record, context);
      ADD_FAILURE() << "no fault";
    } catch (const MissingDropFile& missing) {
      EXPECT_EQ(missing.errorNumber(), 53);
      EXPECT_EQ(missing.location(), 30);
    }
    // The kind is set before the exception leaves the reader, so a handler can still see which
    // format was wanted.
    EXPECT_EQ(record.dropFileKind, DropFileKind::DoorSys);
  }
}

TEST(DoorSysFile, WriteIntoMissingDirectoryIsAFault) {
  testing::ScratchDir dir;
  testing::StoppedClock clock("03-15-1995", "16:20:09");
  DropFileContext context{clock, {}};
  SessionRecord record;
  // The parent directory does not exist, so the writer cannot create the file; it must report this
  // as a Fault and not return as if the record had been saved.
  record.dropFilePath = dir / "no-such-dir/DOOR.SYS";
  try {
    WriteDoorSys(record, context);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::FileNotFound);
    EXPECT_EQ(fault.location(), kDoorSysWriteLocation);
  }
}

}  // namespace
}  // namespace tempora
