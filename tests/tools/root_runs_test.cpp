// Run as root in a door directory that belongs to the BBS's user, the tool
// and the door act as that user: every file they make there is the user's,
// and the BBS's next caller, on a door run as that user, gets the menu and
// banks minutes as always.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/file_bytes.h"
#include "harness/pty_door.h"
#include "harness/session.h"
#include "harness/temp_dir.h"
#include "tool_runner.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOwner = testing::kOrdinaryUid;
using testing::ChownTree;
using testing::kSetpriv;

// Every file under `dir` not owned by `uid`, by name.
std::vector<std::string> NotOwnedBy(const fs::path& dir, uid_t uid) {
  std::vector<std::string> others;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || st.st_uid != uid || st.st_gid == 0)
      others.push_back(fs::relative(entry.path(), dir).string());
  }
  return others;
}

TEST(RootRuns, ToolAndLocalSessionAsRootLeaveTheOwnersCallerABank) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: only a run as root takes the door directory owner's identity";
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  if (::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "no " << kSetpriv << " to run as the owner";
  ::setenv("TERM", "xterm", 1);

  test::TempDir door;
  std::vector<std::string> doorSys = test::DoorSysLines();
  doorSys[32] = ".";  // the exchange file goes to ./nwork
  test::WriteDoorSysNode(TEMPORA_SOURCE_DIR, door.path(), {"main.ans", "main.bbs"}, doorSys);
  ChownTree(door.path(), kOwner);
  const std::string dir = door.path().string();

  // The sysop's maintenance, as root.
  const struct {
    std::vector<std::string> args;
    std::string input;
  } runs[] = {
      {{"import", "--csv"}, "name,balance\nAda Quill,20\nBo Reed,9\n"},
      {{"set", "Ada Quill", "30"}, ""},
      {{"delete", "Bo Reed"}, ""},
      {{"compact"}, ""},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.args[0]);
    const testing::ToolResult result = testing::RunTool(dir, run.args, run.input);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  // A LOCAL test session, as root: a deposit writes the account file, the
  // journal, the intent files and the exchange file.
  {
    test::DoorOnPty local(door.path(), binary, {"door.cfg", "LOCAL", "/NWORK=nwork"}, 25, 80);
    ASSERT_TRUE(local.started());
    ASSERT_TRUE(local.ReadUntil("-----Enter Option: ", 0, 10)) << local.output();
    ASSERT_TRUE(local.Write("D1\r"));
    ASSERT_TRUE(local.ReadUntil("Press <ANY> key", 0, 10)) << local.output();
    ASSERT_TRUE(local.Write(" q"));
    EXPECT_EQ(local.WaitExit(10), 0);
  }
  for (const char* name : {"tempora.dat", "tempora.log", "tempora.int", "tempora.int.d"})
    EXPECT_TRUE(fs::exists(door.path() / name)) << name;
  EXPECT_EQ(NotOwnedBy(door.path(), kOwner), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(door.path() / "ARCHWY.ERR"));

  // The caller's session, on the door run as the owner. The build tree may
  // lie where that user cannot reach: the program is copied out first.
  test::TempDir programs;
  ASSERT_EQ(::chmod(programs.path().c_str(), 0755), 0);
  const fs::path copied = programs.path() / "tempora";
  fs::copy_file(binary, copied);
  const std::string owner = std::to_string(kOwner);
  test::DoorOnPty caller(
      door.path(), kSetpriv,
      {"--reuid=" + owner, "--regid=" + owner, "--clear-groups", copied.string(), "door.cfg"});
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.ReadUntil("-----Enter Option: ", 0, 10)) << caller.output();
  const std::size_t from = caller.output().size();
  ASSERT_TRUE(caller.Write("D10\r"));
  ASSERT_TRUE(caller.ReadUntil("Your current Balance is 40 minutes.", from, 10))
      << caller.output().substr(from);
  ASSERT_TRUE(caller.ReadUntil("Press <ANY> key", from, 10));
  ASSERT_TRUE(caller.Write(" q"));
  EXPECT_EQ(caller.WaitExit(10), 0);
  EXPECT_FALSE(fs::exists(door.path() / "ARCHWY.ERR")) << test::ReadAll(door.path() / "ARCHWY.ERR");
}

// A tempora.dat an older version left root's in the owner's directory: run
// as root, the tool acts as the owner, refuses it and says how to give it
// back, since no user to run as can change it.
TEST(RootRuns, ARootFileInTheOwnersDirectoryIsRefusedWithTheWayToGiveItBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave a root-owned file";
  test::TempDir door;
  const std::string dir = door.path().string();
  ASSERT_EQ(testing::RunTool(dir, {"import", "--csv"}, "name,balance\nAda Quill,20\n").status, 0);
  ASSERT_EQ(::chown(dir.c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(::chmod((door.path() / "tempora.dat").c_str(), 0644), 0);
  const std::string before = test::ReadAll(door.path() / "tempora.dat");
  const testing::ToolResult result = testing::RunTool(dir, {"set", "Ada Quill", "30"});
  EXPECT_EQ(result.status, 1);
  // The owner may not even open it (mode 0644).
  EXPECT_NE(result.err.find("tempora.dat: Permission denied"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("chown nobody"), std::string::npos) << result.err;
  EXPECT_EQ(test::ReadAll(door.path() / "tempora.dat"), before);
}

}  // namespace
}  // namespace tempora
