#pragma once
// Time of day, date, and every wait of the door. Waits block (poll() in the
// real clock) until input may have arrived on the line or the keyboard, or
// the time is up; the manual clock of the tests jumps forward instead.
#include <string>

namespace tempora {

class Line;
class Keyboard;

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, with fractions, in [0, 86400), for measuring
  // time: the time of day when the clock was made, counted on by a clock
  // that never steps. A daylight-saving change or a step of the system
  // clock moves the texts below but not this reading, so no time-out fires
  // early and no minute is lost or gained.
  virtual double Now() = 0;
  // The wall clock, for naming the day and showing the time: "mm-dd-yyyy"
  virtual std::string DateText() = 0;
  // "hh:mm:ss"
  virtual std::string TimeText() = 0;

  // Blocks until the line or the keyboard (either may be null) may have
  // input, or `seconds` have passed. Returns at once for seconds <= 0.
  virtual void WaitForInput(double seconds, Line* line, Keyboard* keyboard) = 0;
  // Blocks until `readyFd` is readable (true), or the line (may be null) has
  // hung up, or a hang-up signal has arrived, or `seconds` have passed
  // (false). Input waiting on the line does not end it: a lock's wait lets
  // the caller's keys wait for the prompt that comes after it.
  virtual bool WaitForReady(int readyFd, double seconds, Line* line) = 0;
  // Sleeps `seconds`; when `keyboard` is given, a waiting key ends the sleep
  // early (the key is left for the next read).
  virtual void Sleep(double seconds, Keyboard* keyboard) = 0;
  // Sleeps `seconds`, but wakes as soon as the line (may be null) may have
  // lost its carrier or a hang-up signal arrives. Bytes the caller types do
  // not wake it: they stay for the next read, and a paced animation does not
  // spin on them. The default sleeps the whole time.
  virtual void WaitForHangUp(double seconds, Line* line) {
    (void)line;
    Sleep(seconds, nullptr);
  }
};

// The DOS-era wait: `units` of 18 timer ticks (about 0.99 s) each; 0 returns
// at once. A local key ends the wait early when `keyboard` is given.
void Delay(Clock& clock, int units, Keyboard* keyboard = nullptr);

}  // namespace tempora
