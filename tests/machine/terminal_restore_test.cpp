// The terminal guards: which signal actions they take over. Dispositions are
// process-wide and the guards are installed once, so each case runs in a
// child process of its own.
#include "machine/terminal_restore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "machine/hang_up_signals.h"

namespace tempora {
namespace {

// Runs `body` in a child; its exit status 0 means every check held, another
// number names the first that did not.
template <typename Body>
int InChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void (*Handler(int sig))(int) {
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

TEST(TerminalGuardsTest, AnIgnoredFaultSignalStaysIgnoredAndTheOthersAreGuarded) {
  EXPECT_EQ(InChild([] {
              ::signal(SIGFPE, SIG_IGN);
              ::signal(SIGBUS, SIG_DFL);
              InstallTerminalGuards();
              if (Handler(SIGFPE) != SIG_IGN) return 1;
              if (Handler(SIGBUS) == SIG_DFL || Handler(SIGBUS) == SIG_IGN) return 2;
              if (Handler(SIGPIPE) != SIG_IGN) return 3;
              return 0;
            }),
            0);
}

TEST(TerminalGuardsTest, TheDoorsHangUpHandlersStay) {
  EXPECT_EQ(InChild([] {
              InstallHangUpSignals();
              const auto own = Handler(SIGHUP);
              InstallTerminalGuards();
              if (Handler(SIGHUP) != own || Handler(SIGTERM) != own) return 1;
              if (Handler(SIGPIPE) != SIG_IGN) return 2;
              return 0;
            }),
            0);
}

TEST(TerminalGuardsTest, WithoutThemAHangUpSignalAtItsDefaultIsGuarded) {
  EXPECT_EQ(InChild([] {
              ::signal(SIGHUP, SIG_DFL);
              ::signal(SIGINT, SIG_IGN);
              InstallTerminalGuards();
              if (Handler(SIGHUP) == SIG_DFL) return 1;
              if (Handler(SIGINT) != SIG_IGN) return 2;
              return 0;
            }),
            0);
}

}  // namespace
}  // namespace tempora
