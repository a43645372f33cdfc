/*
 * Sets up a Door and supplies small services for a session: environment, time of day, key codes,
 * failure notes and the carrier trap. A trapped error passes through TrapEnd to the sysop's note
 * and then to the display. Arming and disarming change the flag and the display's callback
 * together.
 */
#include "door/door.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "display/error_report.h"
#include "door/sysop_keys.h"

namespace tempora {

// display is initialised before machine_, so it binds the console through the parameter before
// that is moved from.
Door::Door(Machine machine, std::string commandLine)
    : display(record, machine.console, noLine_, machine.clock, lastInput),
      machine_(std::move(machine)),
      commandLine_(std::move(commandLine)),
      line_(&noLine_) {
  sysopKeys = [this](std::int16_t keyCode) { ApplySysopKey(*this, keyCode); };
}

std::string Door::Environment(std::string_view name) const {
  if (machine_.environment) return machine_.environment(name);
  // getenv needs a terminated string, which a string_view does not promise, hence the copy.
  const char* value = std::getenv(std::string(name).c_str());
  return value != nullptr ? value : "";
}

long Door::SecondsOfDay() {
  const long seconds = static_cast<long>(std::floor(machine_.clock.Now()));
  if (seconds < 0) return 0;
  // A clock reading of 86400 wraps to 0.
  return seconds % 86400;
}

void Door::SetKeyCode(std::string_view key) {
  const auto first = static_cast<unsigned char>(key.size() > 0 ? key[0] : 0);
  const auto second = static_cast<unsigned char>(key.size() > 1 ? key[1] : 0);
  // A zero byte followed by "H" gives 0 + 256 * 72 = 18432; sums above 32767 turn negative, so
  // 34048 becomes -31488.
  framework.lastKeyCode =
      static_cast<std::int16_t>(static_cast<std::uint16_t>(first + 256 * second));
}

void Door::NoteFailure(std::string_view line) {
  if (machine_.failureNote) machine_.failureNote(line);
}

void Door::TrapEnd(int errorNumber, int location, std::string_view what, std::string_view message) {
  const std::string_view shown = message.empty() ? ErrorMessage(errorNumber) : message;
  // The note must come first, because control does not come back from ReportError.
  NoteFailure(std::string(what) + " (error " + std::to_string(errorNumber) + ", " +
              std::string(shown) + ", at " + std::to_string(location) + ")");
  display.ReportError(errorNumber, location, message);
}

void Door::ArmCarrierTrap() {
  framework.carrierTrapArmed = 1;
  display.onCarrierLost = [this] { HandleCarrierLoss(); };
}

void Door::DisarmCarrierTrap() {
  framework.carrierTrapArmed = 0;
  display.onCarrierLost = nullptr;
}

}  // namespace tempora
