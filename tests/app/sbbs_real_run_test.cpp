// The built door on a pseudo-terminal under /TIME=SBBS, with a DOOR.SYS laid
// out as that BBS writes one for a native door (harness/bbs_drop_files.h:
// 52 lines with line feeds, port COM1:, its node directory on line 33, the
// caller's Minutes on line 42): while the door runs, line 42 follows every change; after the
// session it is the credits given plus the session's adjustment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dropfile/test_support.h"
#include "dropfile/text_lines.h"
#include "harness/bbs_drop_files.h"
#include "harness/pty_door.h"
#include "harness/session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

std::string Line(const fs::path& path, std::size_t n) {
  return tempora::testing::LineAt(tempora::testing::ReadAll(path), n);
}

TEST(SbbsRealRun, Line42AfterTheSessionIsTheCreditsPlusTheAdjustment) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  test::TempDir dir;
  test::CopyDataFiles(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans", "main.bbs"});
  const fs::path node = dir.path() / "node1";
  fs::create_directories(node);
  std::ofstream(node / "DOOR.SYS", std::ios::binary)
      << test::SynchronetDoorSys({}, node.string() + "/", dir.path().string() + "/data/", 25);
  std::ofstream(dir.path() / "door.cfg", std::ios::binary)
      << test::ConfigText((node / "DOOR.SYS").string());

  test::DoorOnPty door(dir.path(), binary, "door.cfg /TIME=SBBS");
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();
  std::size_t from = door.output().size();
  ASSERT_TRUE(door.Write("D10\r"));
  ASSERT_TRUE(door.ReadUntil("Press <ANY> key", from, 10)) << door.output().substr(from);
  EXPECT_EQ(Line(node / "DOOR.SYS", 42), "15") << "rewritten at once";

  from = door.output().size();
  ASSERT_TRUE(door.Write(" W4\r"));
  ASSERT_TRUE(door.ReadUntil("You can withdraw up to 6 minutes", from, 10))
      << door.output().substr(from);
  ASSERT_TRUE(door.ReadUntil("Press <ANY> key", from, 10));
  EXPECT_EQ(Line(node / "DOOR.SYS", 42), "19");

  ASSERT_TRUE(door.Write(" q"));
  EXPECT_EQ(door.WaitExit(10), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "ARCHWY.ERR"));
  const std::string left = tempora::testing::ReadAll((node / "DOOR.SYS").string());
  EXPECT_EQ(Line(node / "DOOR.SYS", 42), "19") << "25 credits - 10 + 4";
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 52);
  EXPECT_EQ(left.find('\r'), std::string::npos);
  EXPECT_FALSE(fs::exists(node / "nwork")) << "no exchange file under this route";
}

}  // namespace
}  // namespace tempora
