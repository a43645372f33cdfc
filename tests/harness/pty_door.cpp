/*
 * Forks a program onto a pseudo-terminal and plays its caller over the master side, against real
 * time. ReadSome gathers what the child sends into output_, which the waiting methods search or
 * measure; offsets into it stay valid because it only grows. WaitExit collects the exit status and
 * sets reaped_, which tells the destructor that no child is left to kill. The free functions lay
 * out the directory the child starts in, so they run before the constructor.
 */
#include "harness/pty_door.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "harness/session.h"

namespace tempora::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

int MillisecondsUntil(SteadyClock::time_point end) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
  // Never negative, since poll takes a negative timeout as "wait forever". Part of a millisecond
  // rounds down to 0, which ReadUntil counts as time-out.
  return left > 0 ? static_cast<int>(left) : 0;
}

SteadyClock::time_point After(double seconds) {
  return SteadyClock::now() +
         std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

long WallClockMinute() {
  const auto now = std::chrono::system_clock::now();
  return static_cast<long>(
      std::chrono::floor<std::chrono::minutes>(now).time_since_epoch().count());
}

void CopyDataFiles(const std::filesystem::path& sourceDir, const std::filesystem::path& dir,
                   std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::filesystem::copy_file(sourceDir / "data" / name, dir / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

void WriteDoorSysNode(const std::filesystem::path& sourceDir, const std::filesystem::path& dir,
                      std::initializer_list<const char*> dataFiles,
                      const std::vector<std::string>& doorSys) {
  CopyDataFiles(sourceDir, dir, dataFiles);
  std::filesystem::create_directory(dir / "nwork");
  std::ofstream(dir / "DOOR.SYS", std::ios::binary) << CrLfLines(doorSys);
  std::ofstream(dir / "door.cfg", std::ios::binary) << ConfigText("DOOR.SYS");
}

DoorOnPty::DoorOnPty(const std::filesystem::path& dir, const std::string& binary,
                     const std::vector<std::string>& args, int rows, int cols,
                     const std::vector<std::string>& environment) {
  // These pointers borrow from `binary` and `args`, which outlive the exec; execv needs the
  // closing null.
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // Both sizes must be above 0: 24 rows with 0 columns passes no size at all.
  pid_ = ::forkpty(&master_, nullptr, nullptr, rows > 0 && cols > 0 ? &size : nullptr);
  if (pid_ == 0) {
    // The door's own environment inputs are the test's to give, not the
    // environment the tests happen to run in.
    for (const char* name : {"PCBDAT", "PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "IRQ"}) {
      ::unsetenv(name);
    }
    // Comes after the removals, so an entry such as PCBDIR given by the test survives. putenv
    // keeps the pointer itself, and the strings last until the exec.
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    // A failed child must leave by _exit, or it would run the test process's exit handlers.
    // WaitExit then reports 126 for the directory, 127 for the program.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
}

DoorOnPty::~DoorOnPty() {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

bool DoorOnPty::ReadUntil(std::string_view text, std::size_t from, double seconds) {
  const auto end = After(seconds);
  // Searches again from `from` after each read, so text split across two reads is still found.
  while (output_.find(text, from) == std::string::npos) {
    const int left = MillisecondsUntil(end);
    if (left <= 0 || !ReadSome(left)) return false;
  }
  return true;
}

bool DoorOnPty::Write(std::string_view bytes) {
  return master_ >= 0 &&
         ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool DoorOnPty::Key(char key) {
  if (!Write(std::string_view(&key, 1))) return false;
  const std::size_t before = output_.size();
  const auto end = After(5);
  while (output_.size() == before && SteadyClock::now() < end) {
    // A closed door counts as an answer; only a failed write gives false.
    if (!ReadSome(50)) return true;
  }
  // Skipped when nothing arrived in the 5 seconds, as the size still equals `before`.
  for (std::size_t last = before; output_.size() != last;) {
    last = output_.size();
    if (!ReadSome(150)) break;
  }
  return true;
}

int DoorOnPty::WaitExit(double seconds) {
  const auto end = After(seconds);
  while (SteadyClock::now() < end) {
    // Reading while waiting keeps a door with much output from blocking on a full pty.
    ReadSome(50);
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      Drain();
      // A door killed by SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  return -1;
}

void DoorOnPty::HangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

// What the door wrote before it exited may still wait in the pty, more than
// one read's worth: reads on until the one that finds the door's side closed,
// or until a second passes with nothing (a process the door started may hold
// that side open).
void DoorOnPty::Drain() {
  while (master_ >= 0) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

// True while the door may still send: a poll that timed out counts as that.
bool DoorOnPty::ReadSome(int timeoutMs) {
  // After HangUp the timeout is still spent, which keeps WaitExit's loop from spinning.
  if (master_ < 0) {
    ::poll(nullptr, 0, timeoutMs);
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO: the door closed its side
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace tempora::test
