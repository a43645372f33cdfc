#pragma once
// Terminal modes that must come back on every way out of the program.
//
// A RawMode puts a terminal into raw mode and restores the saved modes when
// it is destroyed or told to. While it is active its saved modes also sit in
// a small fixed registry that an async-signal-safe handler walks on a fatal
// signal (and an atexit hook on exit()), so a crash or kill leaves no raw
// terminal behind. The registry is process-wide because signal handlers are;
// nothing else in the program is.
#include <termios.h>

namespace tempora {

// Installs the fatal-signal handlers and the exit hook once; ignores SIGPIPE
// (a closed line is seen as EPIPE instead).
void InstallTerminalGuards();

// Remembers `saved` for `fd` until Forget(slot). Returns the slot, or -1 when
// the registry is full (then only the destructor restores).
int RememberTerminalModes(int fd, const termios& saved);
void ForgetTerminalModes(int slot);
// Puts every remembered terminal back. Async-signal-safe.
void RestoreAllTerminalModes();

class RawMode {
 public:
  RawMode() = default;
  ~RawMode() { Restore(); }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // Saves the modes of `fd` and applies `make` to a copy (MakeRaw by
  // default). False when fd is no terminal or the modes cannot be set.
  bool Apply(int fd, void (*make)(termios&) = nullptr);
  // Puts the saved modes back. A line that has hung up answers EIO, which is
  // expected and ignored.
  void Restore();
  // True while modes are applied and not yet put back.
  bool Active() const { return fd_ >= 0; }

  // No echo, no line editing, no signals, 8-bit clean, no output processing;
  // reads return as soon as one byte is there.
  static void MakeRaw(termios& t);

 private:
  int fd_ = -1;
  int slot_ = -1;
  termios saved_{};
};

}  // namespace tempora
