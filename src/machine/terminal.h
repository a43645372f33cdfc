#pragma once
// The sysop's real terminal: an ncurses view that mirrors the console's
// cells and a keyboard decoded into PC key codes, both on one tty.
//
// Use from main:
//   std::string error;
//   auto terminal = Terminal::Open(consolePath, &error);  // "" = own terminal
//   if (!terminal) { ... error says why; run without a local console ... }
//   console.SetView(&terminal->View());
//   Keyboard& keys = terminal->Keys();   // never the caller's line
//   ...
//   terminal->Suspend();  run the shell on terminal->Fd();  terminal->Resume();
//   console.Redraw();     // after Resume, or let Resume do it (it redraws
//                         // the last cells it was given)
// Destroying the Terminal ends ncurses, gives the tty its modes back and
// prints the console's last text rows on it as plain text; a fatal signal or
// exit() gives the modes back too.
//
// Only cells are drawn: every CP437 byte is shown as a Unicode character,
// so nothing written to the console reaches the tty as a control sequence.
// A 24-row tty shows the two status rows folded into one (terminal_rows.h);
// a tty smaller than 80x24 shows a notice instead; a resize redraws.
#include <memory>
#include <string>

#include "machine/console.h"
#include "machine/keyboard.h"

namespace tempora {

class Terminal {
 public:
  // Opens the tty at `ttyPath`, or /dev/tty when it is empty. Null on
  // failure, with the reason in *error when given.
  static std::unique_ptr<Terminal> Open(const std::string& ttyPath, std::string* error = nullptr);
  virtual ~Terminal() = default;

  virtual ConsoleView& View() = 0;
  virtual Keyboard& Keys() = 0;
  // Gives the tty back in the modes it had before (for the sysop shell), and
  // takes it again, redrawn.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The tty's descriptor, for the shell's standard input and output.
  virtual int Fd() const = 0;
};

}  // namespace tempora
