/*
 * Keeps scripted keys in a queue sorted by arrival time and hands them out once the clock reaches
 * them. The Press variants and Type all insert through PressAt; ReadKey takes from the front only
 * when HasKey agrees.
 */
#include "harness/scripted_keyboard.h"

#include <algorithm>

#include "harness/manual_clock.h"

namespace tempora::test {

// Without a clock the time stays 0, so a key set for 5 is never ready.
double ScriptedKeyboard::ClockTime() const { return clock_ != nullptr ? clock_->Time() : 0.0; }

void ScriptedKeyboard::Press(std::string key) { PressAt(ClockTime(), std::move(key)); }

void ScriptedKeyboard::PressAfter(double seconds, std::string key) {
  PressAt(ClockTime() + seconds, std::move(key));
}

void ScriptedKeyboard::PressAt(double time, std::string key) {
  // Goes behind keys of equal time, so Type("ab") reads back as a, then b.
  auto at = std::upper_bound(queue_.begin(), queue_.end(), time,
                             [](double t, const Arrival& a) { return t < a.time; });
  queue_.insert(at, Arrival{time, std::move(key)});
}

void ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) Press(std::string(1, c));
}

bool ScriptedKeyboard::HasKey() const {
  return !queue_.empty() && queue_.front().time <= ClockTime();
}

std::optional<double> ScriptedKeyboard::NextArrival() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.front().time;
}

std::string ScriptedKeyboard::ReadKey() {
  if (!HasKey()) return {};
  std::string key = std::move(queue_.front().key);
  queue_.pop_front();
  return key;
}

}  // namespace tempora::test
