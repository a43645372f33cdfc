#include "machine/hang_up_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace tempora {
namespace {

volatile std::sig_atomic_t gSignal = 0;
int gWake[2] = {-1, -1};
std::atomic<bool> gInstalled{false};

void OnHangUp(int sig) {
  if (gSignal != 0) return;
  gSignal = sig;
  if (gWake[1] >= 0) {
    const char byte = 1;
    // One byte is enough: the read end is never drained.
    [[maybe_unused]] const ssize_t n = ::write(gWake[1], &byte, 1);
  }
}

}  // namespace

void InstallHangUpSignals() {
  if (gInstalled.exchange(true)) return;
  if (::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  for (int sig : kHangUpSignals) sigaddset(&sa.sa_mask, sig);
  sa.sa_handler = OnHangUp;
  sa.sa_flags = 0;  // no SA_RESTART: blocked reads and writes return EINTR
  for (int sig : kHangUpSignals) ::sigaction(sig, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // A BBS may start the door with these signals blocked (a mask its own
  // start-up set and its children inherit): a hang-up would then never
  // reach the door. One that came while they were blocked, even before the
  // door's program began, is pending and arrives here.
  sigset_t hangUps;
  sigemptyset(&hangUps);
  for (int sig : kHangUpSignals) sigaddset(&hangUps, sig);
  ::sigprocmask(SIG_UNBLOCK, &hangUps, nullptr);
}

bool HangUpSignalsInstalled() { return gInstalled.load(); }

int HangUpSignal() { return gSignal; }

int HangUpWakeFd() { return gWake[0]; }

}  // namespace tempora
