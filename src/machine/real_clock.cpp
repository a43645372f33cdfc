#include "machine/real_clock.h"

#include <poll.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "machine/hang_up_signals.h"
#include "machine/keyboard.h"
#include "machine/line.h"

namespace tempora {

namespace {

struct LocalTime {
  std::tm tm{};
  double fraction = 0;
};

LocalTime Local() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  LocalTime t;
  localtime_r(&ts.tv_sec, &t.tm);
  t.fraction = static_cast<double>(ts.tv_nsec) / 1e9;
  return t;
}

// Waits on up to two descriptors (-1 entries are left out) for `seconds`.
// A hang-up signal ends every wait: the session is to end now.
void PollFor(double seconds, int fdA, int fdB) {
  if (seconds <= 0 || HangUpSignalled()) return;
  pollfd fds[3];
  nfds_t n = 0;
  for (int fd : {fdA, fdB, HangUpWakeFd()}) {
    if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
  }
  // Round up, so that a wait never returns just before its deadline and
  // makes its caller wait again for a fraction of a millisecond.
  const double ms = std::ceil(seconds * 1000.0);
  const int timeout = ms > 2e9 ? 2000000000 : static_cast<int>(ms);
  poll(fds, n, timeout);
}

double SecondsOfDay(const LocalTime& t) {
  return t.tm.tm_hour * 3600.0 + t.tm.tm_min * 60.0 + t.tm.tm_sec + t.fraction;
}

int FdOf(const Line* line) { return line != nullptr ? line->PollFd() : -1; }
int FdOf(const Keyboard* keyboard) { return keyboard != nullptr ? keyboard->PollFd() : -1; }

}  // namespace

RealClock::RealClock() : startOfDay_(SecondsOfDay(Local())), startMonotonic_(MonotonicSeconds()) {}

double RealClock::Now() {
  return std::fmod(startOfDay_ + (MonotonicSeconds() - startMonotonic_), 86400.0);
}

std::string RealClock::DateText() {
  const LocalTime t = Local();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm.tm_mon + 1, t.tm.tm_mday,
                t.tm.tm_year + 1900);
  return text;
}

std::string RealClock::TimeText() {
  const LocalTime t = Local();
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec);
  return text;
}

void RealClock::WaitForInput(double seconds, Line* line, Keyboard* keyboard) {
  // Bytes a read already took off the descriptor are input too: waiting on
  // the descriptor would leave them unread until the caller types again.
  if ((line != nullptr && line->HasBufferedInput()) ||
      (keyboard != nullptr && keyboard->HasBufferedInput()))
    return;
  // A line that is gone is news as well: once a read has found the hang-up
  // the line no longer offers its descriptor, and the wait would sleep to
  // its deadline before the door saw the carrier loss.
  if (line != nullptr && line->CarrierDropped()) return;
  PollFor(seconds, FdOf(line), FdOf(keyboard));
}

void RealClock::Sleep(double seconds, Keyboard* keyboard) {
  // Without a keyboard to watch, poll() over no descriptors is a plain sleep;
  // a signal may cut it short, so sleep on until the end.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const double left =
        std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || HangUpSignalled()) return;
    pollfd p[2] = {{FdOf(keyboard), POLLIN, 0}, {HangUpWakeFd(), POLLIN, 0}};
    if (p[0].fd >= 0) {
      if (poll(p, p[1].fd >= 0 ? 2 : 1, static_cast<int>(std::ceil(left * 1000.0))) > 0 &&
          p[0].revents != 0)
        return;
    } else {
      PollFor(left, -1, -1);
    }
  }
}

void RealClock::WaitForHangUp(double seconds, Line* line) {
  // A wait for a descriptor that never becomes ready: only the line's
  // hang-up, a hang-up signal or the time ends it.
  WaitForReady(-1, seconds, line);
}

bool RealClock::WaitForReady(int readyFd, double seconds, Line* line) {
  if (line != nullptr && line->CarrierDropped()) return false;
#ifdef POLLRDHUP
  constexpr short kPeerGone = POLLRDHUP;
#else
  constexpr short kPeerGone = 0;
#endif
  // The line is watched for its hang-up only (POLLHUP and POLLERR are always
  // reported; POLLRDHUP is a socket's peer gone): bytes the caller types
  // meanwhile would make it readable again and again.
  pollfd fds[3] = {{readyFd, POLLIN, 0}, {FdOf(line), kPeerGone, 0}, {HangUpWakeFd(), POLLIN, 0}};
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const double left =
        std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || HangUpSignalled()) return false;
    const double ms = std::ceil(left * 1000.0);
    const int timeout = ms > 2e9 ? 2000000000 : static_cast<int>(ms);
    if (poll(fds, 3, timeout) > 0) {
      if (fds[0].revents != 0) return true;
      if (fds[1].revents != 0 || fds[2].revents != 0) return false;
    }
  }
}

}  // namespace tempora
