#pragma once
// The system's clock. Waits block in poll() on the line's and the keyboard's
// descriptors until one may have input or the time is up; a signal (a
// terminal resize, say) ends a wait early, which callers take as "look again".
// Once a hang-up signal has arrived every wait and sleep returns at once: the
// session is ending, and its end must not sit out a pause.
#include "machine/clock.h"

namespace tempora {

class RealClock final : public Clock {
 public:
  RealClock();
  double Now() override;
  std::string DateText() override;
  std::string TimeText() override;
  void WaitForInput(double seconds, Line* line, Keyboard* keyboard) override;
  void Sleep(double seconds, Keyboard* keyboard) override;

 private:
  // The time of day and the monotonic clock, read together at construction.
  double startOfDay_ = 0;
  double startMonotonic_ = 0;
};

}  // namespace tempora
