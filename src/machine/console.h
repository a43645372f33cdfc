#pragma once
// The local console: an emulated 80x25 PC text screen with an ANSI.SYS-style
// interpreter for what the door writes to the console device, and the direct
// BIOS-like operations the display parts use. Rows and columns are 1-based.
//
// A ConsoleView (the sysop's real terminal through ncurses, or nothing) is
// told when cells change; the console itself never touches a terminal.
#include <cstdint>
#include <memory>
#include <string_view>

#include "machine/screen.h"

namespace tempora {

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;
  // Draws what changed since the last call. `screen` is the whole screen.
  virtual void Refresh(const Screen& screen, int cursorRow, int cursorCol, bool cursorVisible) = 0;
  // The view gives its terminal back (shell) or takes it again.
  virtual void Suspend() {}
  virtual void Resume() {}
  // A BEL was written to the console.
  virtual void Beep() {}
};

class AnsiInterpreter;

class Console {
 public:
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Attaches the view that mirrors the cells (may be null) and draws the
  // whole screen on it.
  void SetView(ConsoleView* view);
  // Pushes pending changes to the view. Cheap when nothing changed. Every
  // operation below that changes cells or the cursor calls it when it is
  // done, so callers need not; a Write() of a whole file is one refresh.
  void Flush();
  // Draws everything again on the view (after a shell or a resize).
  void Redraw();

  // Holds the view's refreshes from construction to destruction, which
  // pushes what changed meanwhile as one screen update: a status refresh or
  // a banner written cell by cell reaches the sysop's terminal once, not
  // once a cell. Batches nest; the outermost one's end refreshes.
  class Batch {
   public:
    explicit Batch(Console& console);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Console& console_;
  };

  // --- "CONS:" output, interpreted as ANSI.SYS does -------------------------
  void Write(std::string_view bytes);
  // The same without the refresh: the view catches up at the next Flush().
  // For long output in pieces, whose every refresh would cost more than the
  // piece.
  void WriteUnflushed(std::string_view bytes);

  // --- BIOS-like direct operations -----------------------------------------
  // Text window (scrolling region) rows top..bottom, full width.
  void SetWindow(int top, int bottom);
  int WindowTop() const;
  int WindowBottom() const;
  void SetCursor(int row, int col);
  int CursorRow() const;
  int CursorCol() const;
  void ShowCursor(bool visible);
  bool CursorVisible() const;
  // Current attribute used by Write() and Teletype().
  void SetAttribute(std::uint8_t attr);
  std::uint8_t Attribute() const;
  // Writes cells without moving the cursor or interpreting anything.
  void PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr);
  void PutRun(int row, int col, std::string_view text, std::uint8_t attr);
  // BIOS teletype: BEL, BS, CR, LF act; other bytes are drawn at the cursor
  // in the current attribute and the cursor advances, wrapping and scrolling
  // inside the window.
  void Teletype(std::uint8_t ch);
  // Clears the window with blanks of `attr` and homes the cursor to its top-left.
  void ClearWindow(std::uint8_t attr);
  // Scrolls the window up by `lines`, filling with blanks of `attr`.
  void ScrollWindow(int lines, std::uint8_t attr);

  const Screen& Cells() const;
  void SetCells(const Screen& screen);

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::unique_ptr<AnsiInterpreter> ansi_;
};

// Copies the 2000 cells (the screen-save routine).
inline void CopyTextScreen(const Console& console, ScreenImage& image) { image = console.Cells(); }

}  // namespace tempora
