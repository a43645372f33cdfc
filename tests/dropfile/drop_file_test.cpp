// The kind table end to end: files on disk read through ReadDropFile and
// written back through WriteDropFile.
#include "dropfile/drop_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/fault.h"
#include "test_support.h"

namespace tempora {
namespace {

using testing::DataFile;
using testing::ReadAll;
using testing::ScratchDir;
using testing::WriteAll;

// The context is built from the clock, and members are initialized in the order they are declared,
// so the clock has to stay first.
struct Session {
  testing::StoppedClock clock{"03-15-1995", "16:20:09"};
  DropFileContext context{clock, {}, 2, 4};
};

// Takes each file through the whole path: the kind is found from the name, the file is read into a
// record, the minutes are changed and the record is written back over the same file.
TEST(DropFile, EachKindReadsAndWritesBackThroughTheTable) {
  struct Case {
    const char* name;  // file name in the BBS's directory
    const char* fixture;
    const char* expected;  // "" when nothing is written back
    DropFileKind kind;
  };
  // Names in both cases appear because the kind must not depend on the case of the letters. An
  // empty expected name marks a kind that is only read.
  const Case cases[] = {
      {"DOOR.SYS", "door.sys", "door_expected.sys", DropFileKind::DoorSys},
      {"door.sys", "door.sys", "door_expected.sys", DropFileKind::DoorSys},
      {"CALLINFO.BBS", "callinfo.bbs", "callinfo_expected.bbs", DropFileKind::CallinfoBbs},
      {"DORINFO3.DEF", "DORINFO3.DEF", "dorinfo3_expected.def", DropFileKind::DorinfoDef},
      {"dorinfo3.def", "DORINFO3.DEF", "dorinfo3_expected.def", DropFileKind::DorinfoDef},
      {"SFDOORS.DAT", "sfdoors.dat", "sfdoors_expected.dat", DropFileKind::SfdoorsDat},
      {"TRIBBS.SYS", "tribbs.sys", "tribbs_expected.sys", DropFileKind::TribbsSys},
      {"GTUSER.BBS", "gtuser.bbs", "", DropFileKind::GtuserBbs},
      {"DOOR32.SYS", "door32.sys", "", DropFileKind::Door32Sys},
      {"BBSDEV.DRP", "bbsdev.drp", "", DropFileKind::BbsdevDrp},
      {"bbsdev.drp", "bbsdev.drp", "", DropFileKind::BbsdevDrp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Session session;
    std::string path = dir / c.name;
    WriteAll(path, DataFile(c.fixture));
    SessionRecord record;
    record.dropFilePath = path;
    ASSERT_EQ(KindForPath(path), c.kind);
    ReadDropFile(c.kind, record, session.context);
    EXPECT_EQ(record.dropFileKind, c.kind);
    EXPECT_EQ(HasWriter(c.kind), *c.expected != '\0');
    // Set by hand after the read, so the written file can match its expected fixture only if the
    // writer takes the minutes from the record, not from the old file.
    record.minutesLeft = 38;
    record.minutesUsed = 142;
    WriteDropFile(record, session.context);
    // For a kind without a writer, WriteDropFile must return without a fault and leave the file
    // byte for byte as it was.
    EXPECT_EQ(ReadAll(path), *c.expected != '\0' ? DataFile(c.expected) : DataFile(c.fixture));
    // The drop file must be the only entry in the directory, so a temporary or backup file left
    // behind by the write fails here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

// CR LF pairs turned into line feeds alone.
std::string LineFeeds(std::string text) {
  // Erasing one character at the match removes the CR and leaves the LF in its place: "A\r\nB"
  // becomes "A\nB". A CR without an LF after it stays.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

TEST(DropFile, AFileReadWithLineFeedsIsWrittenBackWithThem) {
  struct Case {
    const char* name;
    const char* fixture;
    const char* expected;
  };
  const Case cases[] = {
      {"DOOR.SYS", "door.sys", "door_expected.sys"},
      {"CALLINFO.BBS", "callinfo.bbs", "callinfo_expected.bbs"},
      {"DORINFO3.DEF", "DORINFO3.DEF", "dorinfo3_expected.def"},
      {"SFDOORS.DAT", "sfdoors.dat", "sfdoors_expected.dat"},
      {"TRIBBS.SYS", "tribbs.sys", "tribbs_expected.sys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // If the expected fixture had no CR LF, LineFeeds would change nothing and the comparison
    // below would prove nothing about line ends.
    ASSERT_NE(DataFile(c.expected).find("\r\n"), std::string::npos) << "a CR LF fixture";
    ScratchDir dir;
    Session session;
    std::string path = dir / c.name;
    WriteAll(path, LineFeeds(DataFile(c.fixture)));
    SessionRecord record;
    record.dropFilePath = path;
    ReadDropFile(KindForPath(path), record, session.context);
    // The reader notes the line end in the record, which is how the choice reaches the writer.
    EXPECT_EQ(record.dropFileLineEnd, "\n");
    record.minutesLeft = 38;
    record.minutesUsed = 142;
    WriteDropFile(record, session.context);
    EXPECT_EQ(ReadAll(path), LineFeeds(DataFile(c.expected)));
  }
  // USERINFO.DAT is written back with its own line ends, whatever its
  // DOOR.SYS has.
  ScratchDir dir;
  Session session;
  // DOOR.SYS is stored with its fixture's line ends and only USERINFO.DAT is converted, so a line
  // end carried over from the first file read would show in the result.
  WriteAll(dir / "DOOR.SYS", DataFile("door.sys"));
  WriteAll(dir / "USERINFO.DAT", LineFeeds(DataFile("userinfo.dat")));
  SessionRecord record;
  record.dropFilePath = dir / "USERINFO.DAT";
  ReadDropFile(DropFileKind::UserinfoDat, record, session.context);
  WriteDropFile(record, session.context);
  const std::string written = ReadAll(dir / "USERINFO.DAT");
  EXPECT_EQ(written.find('\r'), std::string::npos);
  // Looking for the missing CR alone would also pass on an empty file, so at least one LF is
  // required too.
  EXPECT_NE(written.find('\n'), std::string::npos);
}

TEST(DropFile, UserinfoReadsDoorSysFirstAndLeavesIt) {
  struct Case {
    const char* userinfo;
    const char* doorSys;
  };
  // Each pair shares its letter case, so DOOR.SYS has to be found in lower case beside a
  // lower-case USERINFO.DAT.
  const Case cases[] = {{"USERINFO.DAT", "DOOR.SYS"}, {"userinfo.dat", "door.sys"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userinfo);
    ScratchDir dir;
    Session session;
    WriteAll(dir / c.doorSys, DataFile("door.sys"));
    WriteAll(dir / c.userinfo, DataFile("userinfo.dat"));
    SessionRecord record;
    record.dropFilePath = dir / c.userinfo;
    ReadDropFile(KindForPath(record.dropFilePath), record, session.context);
    // Reading DOOR.SYS on the way must not leave its kind or path in the record, or the write
    // below would go to the wrong file.
    EXPECT_EQ(record.dropFileKind, DropFileKind::UserinfoDat);
    EXPECT_EQ(record.dropFilePath, dir / c.userinfo);
    EXPECT_EQ(record.securityLevel, 110);  // from DOOR.SYS
    EXPECT_EQ(record.alias, "Quillpen");   // from USERINFO.DAT
    record.minutesLeft = 38;
    WriteDropFile(record, session.context);
    // The changed minutes go to USERINFO.DAT alone; DOOR.SYS keeps its original bytes.
    EXPECT_EQ(ReadAll(dir / c.doorSys), DataFile("door.sys"));
    EXPECT_EQ(ReadAll(dir / c.userinfo), DataFile("userinfo_expected.dat"));
  }
}

TEST(DropFile, MissingFilesGiveTheReadersLocation) {
  struct Case {
    const char* name;
    const char* present;  // another file in the directory, or ""
    int location;
  };
  // USERINFO.DAT appears twice because it needs two files. With neither present the fault has
  // location 30, the same as for DOOR.SYS, which is read first; with DOOR.SYS there, it has
  // USERINFO.DAT's own location, 75.
  const Case cases[] = {
      {"DOOR.SYS", "", 30},     {"CALLINFO.BBS", "", 20},         {"DORINFO1.DEF", "", 40},
      {"GTUSER.BBS", "", 45},   {"TRIBBS.SYS", "", 73},           {"SFDOORS.DAT", "", 120},
      {"USERINFO.DAT", "", 30}, {"USERINFO.DAT", "DOOR.SYS", 75}, {"DOOR32.SYS", "", 35},
      {"BBSDEV.DRP", "", 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " beside " + c.present);
    ScratchDir dir;
    Session session;
    if (*c.present != '\0') WriteAll(dir / c.present, DataFile("door.sys"));
    SessionRecord record;
    record.dropFilePath = dir / c.name;
    // Only MissingDropFile is caught, so a fault of another type escapes and fails the test.
    try {
      ReadDropFile(KindForPath(record.dropFilePath), record, session.context);
      ADD_FAILURE() << "no fault";
    } catch (const MissingDropFile& missing) {
      EXPECT_EQ(missing.errorNumber(), 53);
      EXPECT_EQ(missing.location(), c.location);
    }
  }
}

// An empty file reads as empty fields, and so as a caller without a name:
// refused as error 62 at the reader's location, as is a name of blanks in a
// whole file. Every such caller would otherwise share one account.
TEST(DropFile, AnEmptyCallersNameIsRefusedAsTheReadersError) {
  struct Case {
    const char* name;
    DropFileKind kind;
    int location;
  };
  const Case cases[] = {
      {"DOOR.SYS", DropFileKind::DoorSys, 30},
      {"CALLINFO.BBS", DropFileKind::CallinfoBbs, 20},
      {"DORINFO1.DEF", DropFileKind::DorinfoDef, 40},
      {"SFDOORS.DAT", DropFileKind::SfdoorsDat, 120},
      {"TRIBBS.SYS", DropFileKind::TribbsSys, 73},
      {"DOOR32.SYS", DropFileKind::Door32Sys, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Session session;
    WriteAll(dir / c.name, "");
    SessionRecord record;
    record.dropFilePath = dir / c.name;
    try {
      // The kind is passed directly, so this test does not depend on KindForPath.
      ReadDropFile(c.kind, record, session.context);
      ADD_FAILURE() << "read";
    } catch (const Fault& e) {
      EXPECT_EQ(e.errorNumber(), err::InputPastEnd);
      EXPECT_EQ(e.location(), c.location);
      // The message is checked as well, since the number and location alone would not tell an
      // empty name from another read past the end at the same place.
      EXPECT_NE(std::string(e.what()).find("name is empty"), std::string::npos) << e.what();
    }
  }
  ScratchDir dir;
  Session session;
  std::string doorSys = DataFile("door.sys");
  const std::size_t name = doorSys.find("Ada Quill");
  // std::string::replace throws when given npos as its position, so a changed fixture stops the
  // test here with a clear failure.
  ASSERT_NE(name, std::string::npos);
  // Only the name within its line changes. The number of lines stays the same, so the refusal
  // comes from the blank name and not from a file that is too short.
  doorSys.replace(name, 9, "   ");
  WriteAll(dir / "DOOR.SYS", doorSys);
  SessionRecord record;
  record.dropFilePath = dir / "DOOR.SYS";
  try {
    ReadDropFile(DropFileKind::DoorSys, record, session.context);
    ADD_FAILURE() << "read";
  } catch (const Fault& e) {
    EXPECT_EQ(e.errorNumber(), err::InputPastEnd);
    EXPECT_EQ(e.location(), 30);
  }
}

TEST(DropFile, BackslashesBecomeSlashesOnlyWhenOpening) {
  ScratchDir dir;
  Session session;
  WriteAll(dir / "DOOR.SYS", DataFile("door.sys"));
  SessionRecord record;
  // On a system where a backslash is an ordinary character in a file name, this path names no
  // existing file unless it is converted for the opening.
  record.dropFilePath = dir.path().string() + "\\DOOR.SYS";
  ReadDropFile(DropFileKind::DoorSys, record, session.context);
  // The record keeps the path as it was given, so the write below has to convert it again for
  // itself.
  EXPECT_EQ(record.dropFilePath, dir.path().string() + "\\DOOR.SYS");
  EXPECT_EQ(record.userName, "Ada Quill");
  record.minutesLeft = 38;
  WriteDropFile(record, session.context);
  EXPECT_EQ(ReadAll(dir / "DOOR.SYS"), DataFile("door_expected.sys"));
}

TEST(DropFile, KindWithoutAFormatHasNoWriter) {
  Session session;
  SessionRecord record;
  // Nothing was read into this record, so it has no format to write. That is a fault, unlike the
  // read-only kinds above, whose write does nothing.
  EXPECT_THROW(WriteDropFile(record, session.context), Fault);
  EXPECT_THROW(ReadDropFile(DropFileKind::None, record, session.context), Fault);
}

}  // namespace
}  // namespace tempora
