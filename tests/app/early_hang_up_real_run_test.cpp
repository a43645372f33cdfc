// A hang-up that reaches the door before its handlers are in place: the BBS
// sent it while the signal was blocked (its mask, inherited by the door),
// so it is pending when the door's program begins. The door takes it as the
// hang-up it is: the session ends at once, exit status 0, the drop file
// written back; it neither dies by the signal nor goes on for a caller who
// is gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/file_bytes.h"
#include "harness/pty_door.h"
#include "harness/session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

// The door's exit status, 128 + the signal that ended it, or -1 when it
// still runs after `seconds` (it is then killed).
int WaitForExit(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    ::poll(nullptr, 0, 10);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

TEST(EarlyHangUp, ASignalPendingAtTheStartEndsTheSessionAsAHangUp) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    test::TempDir dir;
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[32] = ".";
    test::WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans", "main.bbs"}, doorSys);
    const std::string before = test::ReadAll(dir.path() / "DOOR.SYS");
    int line[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(line[1], 0);
      ::dup2(line[1], 1);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, sig);
      ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
      ::kill(::getpid(), sig);  // pending, and kept pending across exec
      ::execl(binary.c_str(), binary.c_str(), "door.cfg", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(line[1]);
    // The caller's end stays open: only the signal says the caller is gone.
    EXPECT_EQ(WaitForExit(child, 10), 0);
    ::close(line[0]);
    EXPECT_NE(test::ReadAll(dir.path() / "DOOR.SYS"), before) << "a hang-up writes it back";
    EXPECT_FALSE(fs::exists(dir.path() / "ARCHWY.ERR"));
  }
}

}  // namespace
}  // namespace tempora
