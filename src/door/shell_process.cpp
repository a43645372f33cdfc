#include "door/shell_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "machine/child_signals.h"
#include "machine/files.h"
#include "machine/hang_up_signals.h"
#include "machine/terminal.h"

namespace tempora {
namespace {

// Everything above standard error: the caller's line, sockets, the account
// file. Only async-signal-safe calls: this runs between fork and exec.
void CloseDoorDescriptors() {
  if (close_range(3, ~0U, 0) == 0) return;
  const long limit = sysconf(_SC_OPEN_MAX);
  const int top = limit > 0 && limit < 65536 ? static_cast<int>(limit) : 65536;
  for (int fd = 3; fd < top; ++fd) close(fd);
}

[[noreturn]] void ExecShell(int ttyFd, const std::string& shellPath, bool ownTerminal) {
  if (ownTerminal) {
    // A process group of its own in the foreground of the door's terminal.
    // Still a background process until then: SIGTTOU is held off (the fork
    // kept the door's signal mask, which the door blocked it in).
    setpgid(0, 0);
    tcsetpgrp(ttyFd, getpgrp());
  } else {
    // Another terminal: a session of its own, with that tty as controlling
    // terminal when no other session holds it (otherwise the shell runs
    // without job control).
    setsid();
    ioctl(ttyFd, TIOCSCTTY, 0);
  }
  ResetSignalsForChild();

  dup2(ttyFd, 0);
  dup2(ttyFd, 1);
  dup2(ttyFd, 2);
  CloseDoorDescriptors();

  const char* name = std::strrchr(shellPath.c_str(), '/');
  name = name != nullptr ? name + 1 : shellPath.c_str();
  execl(shellPath.c_str(), name, static_cast<char*>(nullptr));
  const char* why = std::strerror(errno);
  WriteAllOrGiveUp(2, shellPath);
  WriteAllOrGiveUp(2, ": ");
  WriteAllOrGiveUp(2, why);
  WriteAllOrGiveUp(2, "\r\n");
  _exit(127);
}

// How long a shell whose group was sent the hang-up may take to go before
// it is killed: the door must be gone within 5 seconds of its own signal.
constexpr auto kShellHangUpGrace = std::chrono::milliseconds(1500);

// The shell's process group, or the shell alone while it has none yet.
void SignalShell(pid_t child, int sig) {
  if (kill(-child, sig) != 0) kill(child, sig);
}

// Waits for the shell to end. A hang-up signal to the door is passed on to
// the shell's process group (with SIGHUP, which an interactive shell does not
// ignore, and SIGCONT for a stopped job); a group that is still there after
// the grace time is killed. The wait polls the hang-up descriptor and a
// descriptor of the child, so it wakes for either at once.
int AwaitShell(pid_t child) {
  const UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  bool passedOn = false;
  std::chrono::steady_clock::time_point passedAt;
  int status = -1;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    if (HangUpSignalled()) {
      const auto now = std::chrono::steady_clock::now();
      if (!passedOn) {
        passedOn = true;
        passedAt = now;
        SignalShell(child, HangUpSignal());
        SignalShell(child, SIGHUP);
        SignalShell(child, SIGCONT);
      } else if (now - passedAt >= kShellHangUpGrace) {
        SignalShell(child, SIGKILL);
      }
    }
    // Without a pidfd (an old kernel) the child's end is seen by looking
    // again now and then; once the hang-up is passed on, often.
    pollfd fds[2];
    nfds_t count = 0;
    if (pidfd) fds[count++] = {pidfd.get(), POLLIN, 0};
    if (!passedOn && HangUpWakeFd() >= 0) fds[count++] = {HangUpWakeFd(), POLLIN, 0};
    poll(fds, count, passedOn ? 50 : (pidfd ? -1 : 200));
  }
  return status;
}

}  // namespace

std::string SysopShellPath(const std::function<std::string(std::string_view)>& environment) {
  std::string shell;
  if (environment) {
    shell = environment("SHELL");
  } else if (const char* value = std::getenv("SHELL"); value != nullptr) {
    shell = value;
  }
  return shell.empty() ? "/bin/sh" : shell;
}

int RunInteractiveShell(int ttyFd, const std::string& shellPath) {
  const bool ownTerminal = tcgetsid(ttyFd) == getsid(0);
  // SIGTTOU held off from here until the door has its terminal back: the
  // child and the door each set the foreground while in the background.
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  const pid_t child = fork();
  if (child == 0) ExecShell(ttyFd, shellPath, ownTerminal);
  int status = -1;
  if (child > 0) {
    if (ownTerminal) {
      // Set from both sides, so the shell is in front before either goes on.
      setpgid(child, child);
      tcsetpgrp(ttyFd, child);
    }
    status = AwaitShell(child);
    if (ownTerminal) tcsetpgrp(ttyFd, getpgrp());
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return status;
}

std::function<int()> ShellOnTerminal(Terminal& terminal,
                                     std::function<std::string(std::string_view)> environment) {
  return [&terminal, environment = std::move(environment)] {
    terminal.Suspend();
    const int status = RunInteractiveShell(terminal.Fd(), SysopShellPath(environment));
    terminal.Resume();
    return status;
  };
}

}  // namespace tempora
