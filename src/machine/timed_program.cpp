#include "machine/timed_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "machine/child_signals.h"
#include "machine/files.h"

namespace tempora {
namespace {

using Steady = std::chrono::steady_clock;

// Closes every descriptor from `from` up to `to` (inclusive).
void CloseRange(int from, unsigned to) {
  if (static_cast<unsigned>(from) > to) return;
  if (close_range(static_cast<unsigned>(from), to, 0) == 0) return;
  const long limit = sysconf(_SC_OPEN_MAX);
  const unsigned top = limit > 0 && limit < 65536 ? static_cast<unsigned>(limit) : 65536;
  for (unsigned fd = static_cast<unsigned>(from); fd <= to && fd < top; ++fd)
    close(static_cast<int>(fd));
}

// Only async-signal-safe calls: this runs between fork and exec. `errorFd`
// is close-on-exec: it stays open only until the program runs, so the door
// reads either an errno from it or end of file.
[[noreturn]] void ExecChild(const std::vector<char*>& args, int outFd, int errorFd) {
  setpgid(0, 0);
  ResetSignalsForChild();
  const int devNull = open("/dev/null", O_RDONLY);
  if (devNull >= 0 && dup2(devNull, 0) >= 0 && dup2(outFd, 1) >= 0 && dup2(outFd, 2) >= 0) {
    // The caller's line, sockets, the account file: none of the door's.
    CloseRange(3, static_cast<unsigned>(errorFd) - 1);
    CloseRange(errorFd + 1, ~0U);
    execv(args[0], args.data());
  }
  const int e = errno;
  [[maybe_unused]] const ssize_t n = write(errorFd, &e, sizeof e);
  _exit(127);
}

}  // namespace

std::string ProgramRun::Describe(double timeoutSeconds) const {
  switch (outcome) {
    case Outcome::Exited:
      return "exited with " + std::to_string(code);
    case Outcome::Signalled:
      return "killed by signal " + std::to_string(code);
    case Outcome::TimedOut: {
      std::string seconds = std::to_string(timeoutSeconds);
      seconds.erase(seconds.find_last_not_of('0') + 1);
      if (!seconds.empty() && seconds.back() == '.') seconds.pop_back();
      return "still running after " + seconds + " seconds";
    }
    case Outcome::NotStarted:
      return std::string("could not be started: ") + std::strerror(code);
  }
  return {};
}

namespace {

// A BBS may start the door with SIGCHLD ignored, and then no child's status
// can be waited for: the default action holds while the program runs.
class DefaultChildSignal {
 public:
  DefaultChildSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, &saved_);
  }
  ~DefaultChildSignal() { sigaction(SIGCHLD, &saved_, nullptr); }
  DefaultChildSignal(const DefaultChildSignal&) = delete;
  DefaultChildSignal& operator=(const DefaultChildSignal&) = delete;

 private:
  struct sigaction saved_ {};
};

// A started program: its process and the door's end of its output, or why
// it could not be started.
struct Launched {
  pid_t child = -1;
  UniqueFd output;
  int error = 0;  // the errno of a start that failed
};

// Starts argv[0] with its output on a pipe, and waits only for the exec:
// a program that could not be started is reported with its errno.
Launched Launch(const std::vector<std::string>& argv) {
  Launched launched;
  if (argv.empty()) {
    launched.error = EINVAL;
    return launched;
  }
  int out[2];
  int error[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    launched.error = errno;
    return launched;
  }
  UniqueFd outRead(out[0]);
  UniqueFd outWrite(out[1]);
  if (pipe2(error, O_CLOEXEC) != 0) {
    launched.error = errno;
    return launched;
  }
  UniqueFd errorRead(error[0]);
  UniqueFd errorWrite(error[1]);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) {
    launched.error = errno;
    return launched;
  }
  // dup2 clears close-on-exec on the child's copies 1 and 2 of the output.
  if (child == 0) ExecChild(args, outWrite.get(), errorWrite.get());
  // The door's side of both pipes: only the child writes them.
  outWrite = UniqueFd();
  errorWrite = UniqueFd();
  setpgid(child, child);  // as the child does, whichever runs first

  int childErrno = 0;
  ssize_t got = 0;
  do {
    got = read(errorRead.get(), &childErrno, sizeof childErrno);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof childErrno)) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    launched.error = childErrno;
    return launched;
  }
  launched.child = child;
  launched.output = std::move(outRead);
  return launched;
}

// Reads the program's output (keeping its first `keepOutput` bytes) until
// it has exited and its output has ended, or the time is up; a program
// still running then is killed with its process group.
ProgramRun WaitForProgram(const Launched& launched, double timeoutSeconds, std::size_t keepOutput) {
  ProgramRun run;
  const pid_t child = launched.child;
  const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                            std::chrono::duration<double>(timeoutSeconds));
  int status = 0;
  bool exited = false;
  bool endOfOutput = false;
  char buffer[4096];
  constexpr int kPollMs = 20;  // how soon an exit is seen while nothing is written
  for (;;) {
    if (!exited) exited = waitpid(child, &status, WNOHANG) == child;
    if (exited && endOfOutput) break;
    const auto now = Steady::now();
    if (now >= deadline) break;
    if (endOfOutput) {
      usleep(kPollMs * 1000);
      continue;
    }
    pollfd p{launched.output.get(), POLLIN, 0};
    const int ready = poll(&p, 1, kPollMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // A program that has exited and left a process of its own holding
      // its output open is done all the same.
      if (exited) endOfOutput = true;
      continue;
    }
    const ssize_t n = read(launched.output.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      endOfOutput = true;
      continue;
    }
    run.outputBytes += static_cast<std::size_t>(n);
    if (run.output.size() < keepOutput) {
      run.output.append(buffer,
                        std::min(static_cast<std::size_t>(n), keepOutput - run.output.size()));
    }
  }
  if (!exited) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.outcome = ProgramRun::Outcome::TimedOut;
    return run;
  }
  if (WIFEXITED(status)) {
    run.outcome = ProgramRun::Outcome::Exited;
    run.code = WEXITSTATUS(status);
  } else {
    run.outcome = ProgramRun::Outcome::Signalled;
    run.code = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return run;
}

}  // namespace

ProgramRun RunTimedProgram(const std::vector<std::string>& argv, double timeoutSeconds,
                           std::size_t keepOutput) {
  const DefaultChildSignal waitable;
  const Launched launched = Launch(argv);
  if (launched.child < 0) {
    ProgramRun run;
    run.code = launched.error;
    return run;
  }
  return WaitForProgram(launched, timeoutSeconds, keepOutput);
}

}  // namespace tempora
