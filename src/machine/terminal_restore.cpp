#include "machine/terminal_restore.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "machine/hang_up_signals.h"

namespace tempora {

namespace {

constexpr int kSlots = 8;

struct Slot {
  std::atomic<bool> used{false};
  int fd = -1;
  termios modes{};
};

Slot gSlots[kSlots];
std::atomic<bool> gInstalled{false};

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void OnFatalSignal(int sig) {
  RestoreAllTerminalModes();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered with the default action once the handler returns
}

}  // namespace

void InstallTerminalGuards() {
  if (gInstalled.exchange(true)) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatalSignal;
  for (int sig : kFatalSignals) {
    // A signal the parent set to be ignored stays ignored: the call that
    // sets the guard reads the old action, which is put back if it was
    // SIG_IGN. Only a signal sent from outside in that instant could find
    // the guard instead; one the program itself raises ends it either way.
    struct sigaction old {};
    if (sigaction(sig, &sa, &old) == 0 && old.sa_handler == SIG_IGN) sigaction(sig, &old, nullptr);
  }
  // The hang-up signals end the door's session as a carrier loss does,
  // through their own handlers (which ignore SIGPIPE too), leaving nothing
  // to do here; only a program without those dies of them, and then with
  // its terminals restored.
  if (!HangUpSignalsInstalled()) {
    for (int sig : kHangUpSignals) {
      struct sigaction old {};
      if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
        sigaction(sig, &sa, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
  }
  std::atexit(RestoreAllTerminalModes);
}

int RememberTerminalModes(int fd, const termios& saved) {
  for (int i = 0; i < kSlots; ++i) {
    if (gSlots[i].used.load()) continue;
    gSlots[i].fd = fd;
    gSlots[i].modes = saved;
    gSlots[i].used.store(true);
    return i;
  }
  return -1;
}

void ForgetTerminalModes(int slot) {
  if (slot >= 0 && slot < kSlots) gSlots[slot].used.store(false);
}

void RestoreAllTerminalModes() {
  for (Slot& s : gSlots) {
    if (s.used.load()) tcsetattr(s.fd, TCSANOW, &s.modes);
  }
}

void RawMode::MakeRaw(termios& t) {
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

bool RawMode::Apply(int fd, void (*make)(termios&)) {
  Restore();
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;  // ENOTTY: no terminal
  saved_ = t;
  (make != nullptr ? make : MakeRaw)(t);
  InstallTerminalGuards();
  slot_ = RememberTerminalModes(fd, saved_);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    ForgetTerminalModes(slot_);
    slot_ = -1;
    return false;
  }
  fd_ = fd;
  return true;
}

void RawMode::Restore() {
  if (fd_ < 0) return;
  ForgetTerminalModes(slot_);
  tcsetattr(fd_, TCSANOW, &saved_);  // EIO on a hung-up line: nothing left to restore
  fd_ = -1;
  slot_ = -1;
}

}  // namespace tempora
