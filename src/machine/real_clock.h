#pragma once
// The system's clock. Waits block in poll() on the line's and the keyboard's
// descriptors until one may have input or the time is up; a signal (a
// terminal resize, say) ends a wait early, which callers take as "look again".
// Once a hang-up signal has arrived every wait and sleep returns at once: the
// session is ending, and its end must not sit out a pause.
#include <ctime>

#include "machine/clock.h"

namespace tempora {

// The monotonic clock in seconds: it does not jump when the time of day is
// set. The real clock and the line's send deadline both run on it.
inline double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class RealClock final : public Clock {
 public:
  RealClock();
  double Now() override;
  std::string DateText() override;
  std::string TimeText() override;
  void WaitForInput(double seconds, Line* line, Keyboard* keyboard) override;
  void Sleep(double seconds, Keyboard* keyboard) override;
  bool WaitForReady(int readyFd, double seconds, Line* line) override;
  void WaitForHangUp(double seconds, Line* line) override;

 private:
  // The time of day and the monotonic clock, read together at construction.
  double startOfDay_ = 0;
  double startMonotonic_ = 0;
};

}  // namespace tempora
