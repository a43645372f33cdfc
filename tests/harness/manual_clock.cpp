/*
 * Simulates time for a session: instead of sleeping, a wait moves a number of seconds forward to
 * the nearest of its deadline, the next scripted event that can end it and the next scheduled
 * action. Each wait counts itself, works out a target and leaves the move to JumpTo, which then
 * runs the actions due. The scripted line and keyboard read the same timeline, so their input
 * arrives because the time moved.
 */
#include "harness/manual_clock.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "harness/scripted_keyboard.h"
#include "harness/scripted_line.h"

namespace tempora::test {

namespace {

constexpr double kDay = 86400.0;

std::chrono::sys_days MakeDate(int year, int month, int day) {
  return std::chrono::sys_days{std::chrono::year{year} /
                               std::chrono::month{static_cast<unsigned>(month)} /
                               std::chrono::day{static_cast<unsigned>(day)}};
}

}  // namespace

ManualClock::ManualClock() : ManualClock(2026, 12, 22, 12 * 3600.0) {}

ManualClock::ManualClock(int year, int month, int day, double secondsOfDay)
    : startDate_(MakeDate(year, month, day)), time_(secondsOfDay) {}

// Folds the timeline back into the first day of the new date: 90000 becomes 3600. Scheduled
// actions and arrivals keep their old times, so set the date before scheduling them.
void ManualClock::SetDate(int year, int month, int day) {
  const double ofDay = Now();
  startDate_ = MakeDate(year, month, day);
  time_ = ofDay;
}

void ManualClock::SetTime(double secondsOfDay) {
  time_ = std::floor(time_ / kDay) * kDay + secondsOfDay;
}

// Unlike a wait, this goes the whole way before any action runs, and adds nothing to TimeWaited.
void ManualClock::Advance(double seconds) {
  time_ += std::max(seconds, 0.0);
  RunDueActions();
}

void ManualClock::RunDueActions() {
  while (!actions_.empty() && actions_.begin()->first <= time_) {
    // Taken out of the map before the call, so an action that schedules another or moves the clock
    // cannot run itself again.
    std::function<void()> action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

double ManualClock::Now() { return std::fmod(time_, kDay); }

std::string ManualClock::DateText() {
  const double wall = time_ + wallOffset_;
  // floor, not truncation, puts a wall time before midnight on the day before: 600 - 3600 = -3000
  // gives day -1, and TimeText shows 23:10:00.
  const auto days = std::chrono::days{static_cast<int>(std::floor(wall / kDay))};
  const std::chrono::year_month_day ymd{startDate_ + days};
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return text;
}

std::string ManualClock::TimeText() {
  const int s = static_cast<int>(std::fmod(std::fmod(time_ + wallOffset_, kDay) + kDay, kDay));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return text;
}

void ManualClock::CountWait() {
  // Waits of zero seconds count too, so a loop that polls without waiting also reaches the limit.
  if (++waits_ > waitLimit_)
    throw std::runtime_error("ManualClock: wait limit exceeded (a busy loop?)");
}

void ManualClock::JumpTo(double target) {
  // An action can end the wait early: at 100 with target 160 and an action at 130, the clock stops
  // at 130. The max keeps an overdue action from pulling the time back.
  if (!actions_.empty()) target = std::min(target, std::max(actions_.begin()->first, time_));
  if (target > time_) {
    waited_ += target - time_;
    time_ = target;
  }
  RunDueActions();
}

void ManualClock::WaitForInput(double seconds, Line* line, Keyboard* keyboard) {
  CountWait();
  if (seconds <= 0) return;
  auto* scriptedLine = line != nullptr ? dynamic_cast<ScriptedLine*>(&line->Transport()) : nullptr;
  auto* scriptedKeys = dynamic_cast<ScriptedKeyboard*>(keyboard);
  // Input already there, or a hang-up, ends the wait with no time passed.
  if ((scriptedLine != nullptr && scriptedLine->HasNews()) ||
      (scriptedKeys != nullptr && scriptedKeys->HasKey())) {
    return;
  }
  double target = time_ + seconds;
  if (scriptedLine != nullptr) {
    if (auto next = scriptedLine->NextEvent()) target = std::min(target, *next);
  }
  if (scriptedKeys != nullptr) {
    if (auto next = scriptedKeys->NextArrival()) target = std::min(target, *next);
  }
  JumpTo(target);
}

void ManualClock::Sleep(double seconds, Keyboard* keyboard) {
  CountWait();
  if (seconds <= 0) return;
  double target = time_ + seconds;
  if (auto* scriptedKeys = dynamic_cast<ScriptedKeyboard*>(keyboard)) {
    // A waiting key cuts the sleep short; the caller's line has no say here.
    if (scriptedKeys->HasKey()) return;
    if (auto next = scriptedKeys->NextArrival()) target = std::min(target, *next);
  }
  JumpTo(target);
}

void ManualClock::WaitForHangUp(double seconds, Line* line) {
  CountWait();
  if (seconds <= 0) return;
  auto* scriptedLine = line != nullptr ? dynamic_cast<ScriptedLine*>(&line->Transport()) : nullptr;
  double target = time_ + seconds;
  if (scriptedLine != nullptr) {
    if (scriptedLine->CarrierDropped()) return;
    if (auto hangUp = scriptedLine->NextHangUp()) target = std::min(target, *hangUp);
  }
  JumpTo(target);
}

bool ManualClock::WaitForReady(int readyFd, double seconds, Line* line) {
  CountWait();
  const auto readable = [readyFd](int ms) {
    pollfd p{readyFd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  };
  // The descriptor is real, so it is polled even when `seconds` is 0; by default this poll does
  // not block.
  if (readable(static_cast<int>(realLockWait_ * 1000))) return true;
  if (seconds <= 0) return false;
  auto* scriptedLine = line != nullptr ? dynamic_cast<ScriptedLine*>(&line->Transport()) : nullptr;
  if (line != nullptr && line->CarrierDropped()) return false;
  double target = time_ + seconds;
  if (scriptedLine != nullptr) {
    if (auto next = scriptedLine->NextHangUp()) target = std::min(target, *next);
  }
  // A changed count after the jump tells that an action ran, which earns the descriptor the longer
  // real wait.
  const std::size_t actionsBefore = actions_.size();
  JumpTo(target);
  return readable(actions_.size() != actionsBefore ? 1000 : 0);
}

}  // namespace tempora::test
