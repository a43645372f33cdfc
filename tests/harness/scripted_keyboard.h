#pragma once
// The sysop's keyboard of the tests: keys queued in order, at once or at
// given clock times. A key is its key text: one byte, or NUL + scan code
// (key::Extended(key::F9)).
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "machine/keyboard.h"

namespace tempora::test {

class ManualClock;

class ScriptedKeyboard final : public Keyboard {
 public:
  explicit ScriptedKeyboard(ManualClock* clock = nullptr) : clock_(clock) {}

  void Press(std::string key);
  void PressAt(double time, std::string key);
  void PressAfter(double seconds, std::string key);
  // Each byte of `text` as one key, at once.
  void Type(std::string_view text);

  std::size_t Pending() const { return queue_.size(); }
  // For the manual clock: a key is waiting now; the time of the next key.
  bool HasKey() const;
  std::optional<double> NextArrival() const;

  std::string ReadKey() override;

 private:
  struct Arrival {
    double time;
    std::string key;
  };
  double ClockTime() const;

  ManualClock* clock_;
  std::deque<Arrival> queue_;
};

}  // namespace tempora::test
