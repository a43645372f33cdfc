// The sysop's shell as a real process on a pseudo-terminal: what it runs on,
// which descriptors it gets, and the statuses it comes back with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include "door/shell_process.h"

namespace tempora {
namespace {

// A pty pair; the shell runs on the slave, the test types on the master.
class Pty {
 public:
  Pty() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
    fcntl(master_, F_SETFD, FD_CLOEXEC);
  }
  ~Pty() {
    close(master_);
    close(slave_);
  }
  int slave() const { return slave_; }
  void Type(const std::string& text) const {
    EXPECT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size()));
  }
  // Everything the shell has written (and the tty echoed) so far.
  std::string Output() const {
    std::string out;
    char buffer[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 50) > 0 && (p.revents & POLLIN) != 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// The shell's answers are built from two quoted halves, so the tty's echo of
// the command line never reads as the answer.
TEST(ShellProcess, RunsOnTheTerminalWithNoneOfTheDoorsDescriptors) {
  Pty pty;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);  // inherited across exec unless the shell closes it
  const std::string fd = std::to_string(pipeFds[1]);
  pty.Type("[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo \"on\"\" tty\"\n");
  pty.Type("[ -e /proc/$$/fd/" + fd + " ] || echo \"door fd\"\" closed\"\n");
  pty.Type("[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = \"$$\" ] && echo \"own\"\" session\"\n");
  pty.Type("exit 3\n");

  sigset_t before;
  sigprocmask(SIG_SETMASK, nullptr, &before);
  const int status = RunInteractiveShell(pty.slave(), "/bin/sh");
  sigset_t after;
  sigprocmask(SIG_SETMASK, nullptr, &after);
  close(pipeFds[0]);
  close(pipeFds[1]);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  const std::string out = pty.Output();
  EXPECT_NE(out.find("on tty"), std::string::npos) << out;
  EXPECT_NE(out.find("door fd closed"), std::string::npos) << out;
  EXPECT_NE(out.find("own session"), std::string::npos) << out;
  EXPECT_EQ(sigismember(&after, SIGTTOU), sigismember(&before, SIGTTOU))
      << "the door's signal mask is left as it was";
}

TEST(ShellProcess, AShellThatIsKilledOrMissingComesBackWithItsStatus) {
  {
    Pty pty;
    pty.Type("kill -9 $$\n");
    const int status = RunInteractiveShell(pty.slave(), "/bin/sh");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }
  {
    Pty pty;
    const int status = RunInteractiveShell(pty.slave(), "/nonexistent/shell");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
    EXPECT_NE(pty.Output().find("/nonexistent/shell: No such file or directory"),
              std::string::npos);
  }
}

TEST(ShellProcess, TheShellIsShellElseBinSh) {
  const struct {
    const char* name;
    std::map<std::string, std::string, std::less<>> environment;
    const char* expected;
  } cases[] = {
      {"SHELL set", {{"SHELL", "/bin/bash"}}, "/bin/bash"},
      {"SHELL empty", {{"SHELL", ""}}, "/bin/sh"},
      {"SHELL unset", {}, "/bin/sh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto environment = [&](std::string_view name) {
      auto it = c.environment.find(name);
      return it != c.environment.end() ? it->second : std::string();
    };
    EXPECT_EQ(SysopShellPath(environment), c.expected);
  }
}

}  // namespace
}  // namespace tempora
