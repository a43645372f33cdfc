// The door installed under a prefix of its own finds the display files that
// the door directory lacks in PREFIX/share/tempora beside PREFIX/bin, without
// the build being configured for that prefix.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "door_session.h"
#include "harness/pty_door.h"
#include "harness/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

TEST(InstalledShare, ADoorDirectoryWithoutDisplayFilesShowsThePrefixsMenuPicture) {
  const std::string binary = RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  TempDir prefix;
  fs::create_directories(prefix.path() / "bin");
  fs::create_directories(prefix.path() / "share/tempora");
  const fs::path door = prefix.path() / "bin/tempora";
  fs::copy_file(binary, door);
  // A picture of this prefix's own, so that no other installed copy can
  // stand in for it; the door leaves out the last byte (the end-of-file mark).
  const std::string picture = "\x1b[2J\x1b[1;1HPicture of the scratch prefix\r\n";
  std::ofstream(prefix.path() / "share/tempora/main.ans", std::ios::binary) << picture << '\x1a';

  TempDir node;
  std::vector<std::string> doorSys = DoorSysLines();
  doorSys[32] = ".";
  WriteDoorSysNode(TEMPORA_SOURCE_DIR, node.path(), {}, doorSys);
  ASSERT_FALSE(fs::exists(node.path() / "main.ans"));

  DoorOnPty run(node.path(), door.string(), "door.cfg");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil("-----Enter Option: ", 0, 10)) << run.output();
  EXPECT_NE(run.output().find("Picture of the scratch prefix"), std::string::npos) << run.output();
  EXPECT_EQ(run.output().find("File not found!"), std::string::npos) << run.output();
  ASSERT_TRUE(run.Write("q"));
  EXPECT_EQ(run.WaitExit(10), 0);
}

}  // namespace
}  // namespace tempora::test
