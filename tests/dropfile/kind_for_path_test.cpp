/*
 * Checks how a path selects a drop file kind and what the format table says about each kind.
 * KindForPath works on the text of the path alone, so no files are needed here. The last test
 * walks the table itself, which means a newly added row is covered without a change to the test.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dropfile/drop_file.h"

namespace tempora {

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of DropFileKind, so it
// has to stay outside the unnamed namespace below.
void PrintTo(DropFileKind kind, std::ostream* out) { *out << "kind " << static_cast<int>(kind); }

namespace {

TEST(KindForPath, NameEndingsInTheirOrder) {
  struct Case {
    const char* path;
    DropFileKind kind;
  };
  // Blanks around the path and letter case do not count, but the name must end the path:
  // DOOR.SYS.bak selects nothing. In /DORINFO/door.cfg the last 12 characters are NFO/door.cfg, so
  // the directory's name does not match.
  const Case cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", DropFileKind::PcboardSys},
      {"/bbs/node1/pcboard.sys", DropFileKind::PcboardSys},
      {"/bbs/USERS.SYS", DropFileKind::UsersSys},
      {"/bbs/DOOR.SYS", DropFileKind::DoorSys},
      {"  /bbs/door.sys  ", DropFileKind::DoorSys},
      {"/bbs/Door.Sys", DropFileKind::DoorSys},
      {"/bbs/DOOR32.SYS", DropFileKind::Door32Sys},
      {"/bbs/door32.sys", DropFileKind::Door32Sys},
      {"/bbs/node3/BBSDEV.DRP", DropFileKind::BbsdevDrp},
      {"bbsdev.drp", DropFileKind::BbsdevDrp},
      {"/bbs/CALLINFO.BBS", DropFileKind::CallinfoBbs},
      {"/bbs/DORINFO1.DEF", DropFileKind::DorinfoDef},
      {"/bbs/dorinfo.def", DropFileKind::DorinfoDef},
      {"/bbs/DORINFO3.DEF", DropFileKind::DorinfoDef},
      {"/DORINFO/door.cfg", DropFileKind::None},  // DORINFO not among the last 12
      {"/bbs/SFDOORS.DAT", DropFileKind::SfdoorsDat},
      {"/bbs/USERINFO.DAT", DropFileKind::UserinfoDat},
      {"/bbs/GTUSER.BBS", DropFileKind::GtuserBbs},
      {"/bbs/TRIBBS.SYS", DropFileKind::TribbsSys},
      {"/bbs/CHAIN.TXT", DropFileKind::None},
      {"", DropFileKind::None},
      {"DOOR.SYS.bak", DropFileKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(KindForPath(c.path), c.kind);
  }
}

TEST(KindForPath, ReadersAndWritersByKind) {
  EXPECT_TRUE(HasWriter(DropFileKind::DoorSys));
  EXPECT_TRUE(HasWriter(DropFileKind::PcboardSys));
  EXPECT_FALSE(HasWriter(DropFileKind::GtuserBbs));
  EXPECT_FALSE(HasWriter(DropFileKind::Door32Sys));
  EXPECT_FALSE(HasWriter(DropFileKind::None));
}

TEST(KindForPath, ReadOnlyKindsAndTheSysopFlag) {
  EXPECT_TRUE(IsReadOnly(DropFileKind::GtuserBbs));
  EXPECT_TRUE(IsReadOnly(DropFileKind::Door32Sys));
  EXPECT_FALSE(IsReadOnly(DropFileKind::DoorSys));
  // None has no writer either, so read-only is not simply the opposite of HasWriter.
  EXPECT_FALSE(IsReadOnly(DropFileKind::None)) << "no drop file read: the banner, not silence";
  EXPECT_TRUE(HasSysopFlag(DropFileKind::PcboardSys));
  EXPECT_TRUE(HasSysopFlag(DropFileKind::UsersSys));
  EXPECT_FALSE(HasSysopFlag(DropFileKind::DoorSys));
  EXPECT_FALSE(HasSysopFlag(DropFileKind::None));
}

// The table's order is the listing's: it is safe only because each row's
// own name selects that row and no other.
TEST(KindForPath, EachFormatsNameSelectsItsOwnRowOnly) {
  for (const DropFileFormat& format : DropFileFormats()) {
    SCOPED_TRACE(format.name);
    EXPECT_EQ(KindForPath("/bbs/" + std::string(format.name)), format.kind);
    // A row without a listed name of its own is tried under its plain name again.
    EXPECT_EQ(KindForPath("/bbs/" +
                          std::string(format.listedName.empty() ? format.name : format.listedName)),
              format.kind);
    int kinds = 0;
    // The comparison adds 1 for a match. The row also meets itself, so a count of 1 means no
    // second row shares its kind.
    for (const DropFileFormat& other : DropFileFormats()) kinds += other.kind == format.kind;
    EXPECT_EQ(kinds, 1) << "one row a kind";
  }
}

}  // namespace
}  // namespace tempora
