#pragma once
// The door framework: start-up from the command line and the configuration
// file, the framework's prompts, key input with the session watchdogs, the
// sysop keys, chat and shell, the session end, and the display files. One
// Door holds what a session needs; main makes one, tests make as many as they
// like.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "display/display.h"
#include "dropfile/session_record.h"
#include "machine/clock.h"
#include "machine/console.h"
#include "machine/fault.h"
#include "machine/keyboard.h"
#include "machine/line.h"

namespace tempora {

// Chooses the caller's line once the drop file is read (a DOOR32.SYS socket
// handle can name it). main gives the real transports; tests a scripted line.
class LineProvider {
 public:
  virtual ~LineProvider() = default;
  virtual Line& Select(const SessionRecord& record) = 0;
};

// The machine parts a session runs on.
struct Machine {
  LineProvider& lines;
  Console& console;
  Keyboard& keyboard;  // the sysop's (or, in a LOCAL session, the caller's) keys
  Clock& clock;
  // Runs the sysop's shell on the console's terminal (F5). May be null.
  std::function<int()> runShell;
};

class Door {
 public:
  // `commandLine` is the program's arguments joined by single blanks.
  Door(Machine machine, std::string commandLine);

  SessionRecord record;
  Display display;

  // Framework input state.
  std::string LastInput;
  std::int16_t LastKeyCode = 0;
  double LastKeyTime = 0;
  int KeepLineOpen = 0;
  int ChatActive = 0;
  int useFossil = 0;
  int irqNumber = 0;
  int carrierTrapArmed = 0;
  int startedLocal = 0;  // "LOCAL" on the command line

  // What follows the framework's lines of the configuration file (the
  // application's own settings).
  std::string configTail;

  void DoorStartup();

  long SecondsOfDay();
  void SetKeyCode(std::string_view key);
  void PollKey();
  void InputLine(int maxLength, int echoFg, int echoBg, int returnAtMax, std::string_view prompt,
                 int promptFg, int promptBg, int promptRow, int promptCol, int echo);
  void CheckSessionLimits();
  [[noreturn]] void HandleCarrierLoss();

  void WaitForEnter();
  void WaitForEnterOrExit();
  void RedrawSavedScreen(const ScreenImage& image);

  [[noreturn]] void EndSession(char mode);

  void ShowTextFile(std::string_view path);
  void ShowRawFile(std::string_view path);

  // Runs `body` under the error trap of a module: a Fault thrown inside ends
  // the program through ReportError with the fault's error number and, when
  // the fault carries none, `location`.
  template <class F>
  decltype(auto) Trap(int location, F&& body);

  Line& line() { return *line_; }
  Machine& machine() { return machine_; }
  const std::string& commandLine() const { return commandLine_; }

 private:
  Machine machine_;
  std::string commandLine_;
  Line* line_;
};

template <class F>
decltype(auto) Door::Trap(int location, F&& body) {
  try {
    return body();
  } catch (const Fault& f) {
    display.ReportError(f.errorNumber(), f.location() ? f.location() : location);
  }
}

}  // namespace tempora
