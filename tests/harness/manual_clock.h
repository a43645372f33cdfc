#pragma once
// A clock for tests that never sleeps: waits jump the time forward, to the
// deadline or to the moment the scripted line or keyboard next has something,
// whichever comes first. A session with time-outs runs in milliseconds.
//
// The clock keeps one timeline in seconds from midnight of its start date;
// Now() is that time folded into the day, and the date moves on at midnight.
// The scripted line and keyboard schedule their arrivals on the same
// timeline (Time()).
//
// StepWallClock moves only what DateText and TimeText show, as a
// daylight-saving change or a step of the system clock does; Now(), the
// measuring clock, runs on undisturbed.
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "machine/clock.h"

namespace tempora::test {

class ManualClock final : public Clock {
 public:
  // Starts on 12-22-2026 at 12:00:00 unless told otherwise.
  ManualClock();
  ManualClock(int year, int month, int day, double secondsOfDay);

  void SetDate(int year, int month, int day);  // keeps the time of day
  void SetTime(double secondsOfDay);           // keeps the date
  void SetTime(int hour, int minute, int second) { SetTime(hour * 3600.0 + minute * 60 + second); }
  void Advance(double seconds);
  // Moves the wall clock by `seconds` (negative: back) and nothing else.
  void StepWallClock(double seconds) { wallOffset_ += seconds; }
  // Runs `action` once, when the timeline reaches `time` (a wait ends there
  // to run it): another node changing a file, the clock being stepped, in
  // the middle of a session.
  void At(double time, std::function<void()> action) { actions_.emplace(time, std::move(action)); }

  // The timeline: seconds since midnight of the start date (grows past 86400).
  double Time() const { return time_; }

  // How many waits and sleeps the code under test made, and the time they took.
  int WaitCount() const { return waits_; }
  double TimeWaited() const { return waited_; }
  // A wait past this many calls throws std::runtime_error, so a door that
  // spins fails its test instead of hanging it.
  void SetWaitLimit(int limit) { waitLimit_ = limit; }

  double Now() override;
  std::string DateText() override;
  std::string TimeText() override;
  void WaitForInput(double seconds, Line* line, Keyboard* keyboard) override;
  void Sleep(double seconds, Keyboard* keyboard) override;
  // Jumps to the deadline or the line's hang-up unless `readyFd` is
  // readable. An action due on the way (another holder letting a lock go)
  // reaches the door's waiting thread through the kernel, so after one the
  // descriptor gets up to a real second to become readable.
  bool WaitForReady(int readyFd, double seconds, Line* line) override;
  // Real seconds a lock's wait blocks first, for tests whose lock holder
  // is another process that lets go in real time (0: none, the default).
  void SetRealLockWait(double seconds) { realLockWait_ = seconds; }
  // Jumps to the deadline or to the scripted line's hang-up, whichever
  // comes first; typed bytes do not end it.
  void WaitForHangUp(double seconds, Line* line) override;

 private:
  void JumpTo(double target);
  void CountWait();
  void RunDueActions();

  std::chrono::sys_days startDate_;
  double time_ = 0;
  double wallOffset_ = 0;
  std::multimap<double, std::function<void()>> actions_;
  int waits_ = 0;
  int waitLimit_ = 1000000;
  double waited_ = 0;
  double realLockWait_ = 0;
};

}  // namespace tempora::test
