// The tool beside door processes that hold the account file's locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/account_file.h"
#include "app/account_test_support.h"
#include "harness/blocked_lock.h"
#include "tools/tool_runner.h"

namespace tempora {
namespace {

using testing::FileOf;
using testing::RunningTool;
using testing::ScratchDir;

constexpr const char* kToday = "06-15-2026";

// A forked process that opens the file as a door does, finds its caller and
// keeps the session open until told to end it.
class DoorProcess {
 public:
  DoorProcess(const std::string& path, const std::string& caller, bool holdWholeFile = false) {
    int ready[2], end[2];
    // Close-on-exec: a tool started later must not hold the end pipe open.
    if (::pipe2(ready, O_CLOEXEC) || ::pipe2(end, O_CLOEXEC)) std::abort();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(end[1]);
      int code = 0;
      try {
        AccountFile file = AccountFile::Open(path);
        file.FindOrCreate(caller, kToday);
        // Stands for a door caught inside its find-or-create.
        std::optional<RangeLock> whole;
        if (holdWholeFile)
          whole.emplace(file.fd(), LockKind::Exclusive, 0, AccountFile::kSessionLockOffset);
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1) code = 3;
        while (::read(end[0], &c, 1) < 0) {
        }
      } catch (...) {
        code = 2;
      }
      ::_exit(code);
    }
    ::close(ready[1]);
    ::close(end[0]);
    end_ = end[1];
    char c;
    if (::read(ready[0], &c, 1) != 1) std::abort();
    ::close(ready[0]);
  }
  ~DoorProcess() { End(); }

  int End() {
    if (pid_ < 0) return status_;
    ::close(end_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int end_ = -1;
  int status_ = 0;
};

TEST(AccountsToolLive, WaitsForTheCallersSessionThenGoesOn) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  testing::WriteBytes(path, FileOf({AccountRecord{AccountKey("Ann"), 10, kToday, 0, 0},
                                    AccountRecord{AccountKey("Bob"), 20, kToday, 0, 0}}));
  DoorProcess door(path, "Ann");

  // Another caller's record and the read-only commands do not wait.
  EXPECT_EQ(testing::RunTool(dir.path().string(), {"set", "Bob", "25"}).status, 0);
  const testing::ToolResult listed = testing::RunTool(dir.path().string(), {"list"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.err, "");

  RunningTool setAnn(dir.path().string(), {"set", "Ann", "80"}, "");
  ASSERT_TRUE(setAnn.WaitForError("the account is in use by a door session; waiting..."));
  EXPECT_TRUE(setAnn.StillRunning());
  RunningTool compact(dir.path().string(), {"compact"}, "");
  ASSERT_TRUE(compact.WaitForError("is open in a door session; waiting..."));
  EXPECT_EQ(AccountFile::OpenForReading(path).Read(1).balance, 10);

  ASSERT_EQ(door.End(), 0);
  const testing::ToolResult set = setAnn.Finish();
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "Ann: balance 10 -> 80\n");
  EXPECT_NE(set.err.find("going on"), std::string::npos);
  EXPECT_EQ(compact.Finish().status, 0);

  EXPECT_EQ(testing::ReadBytes(path), FileOf({AccountRecord{AccountKey("Ann"), 80, kToday, 0, 0},
                                              AccountRecord{AccountKey("Bob"), 25, kToday, 0, 0}}));
}

TEST(AccountsToolLive, ReadsWaitOutADoorsFindOrCreate) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  testing::WriteBytes(path, FileOf({AccountRecord{AccountKey("Ann"), 10, kToday, 0, 0}}));
  DoorProcess door(path, "Ann", /*holdWholeFile=*/true);

  RunningTool exported(dir.path().string(), {"export", "--csv"}, "");
  // The export blocks on the file lock: the kernel lists its request as
  // waiting ("->") on the file's inode.
  ASSERT_TRUE(test::AwaitBlockedLock(path));
  EXPECT_TRUE(exported.StillRunning());
  ASSERT_EQ(door.End(), 0);
  const testing::ToolResult result = exported.Finish();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "name,balance,lastDate,depositedToday,withdrawnToday\nAnn,10,06-15-2026,0,0\n");
}

}  // namespace
}  // namespace tempora
