#pragma once
// The console's cells on an ncurses screen. The view keeps a copy of what it
// drew and draws only the cells that differ; the copy of the last cells it
// was given lets it redraw by itself after a resize or a shell. The rows are
// fitted to the tty's size as terminal_rows.h says.
#include "machine/console.h"
#include "machine/screen.h"

namespace tempora {

class NcursesView final : public ConsoleView {
 public:
  // ncurses must be set up (newterm) before; colours are set up here.
  NcursesView();

  void Refresh(const Screen& screen, int cursorRow, int cursorCol, bool cursorVisible) override;
  void Suspend() override;
  void Resume() override;
  void Beep() override;
  // The tty changed size: take the new size and draw everything again.
  void Resized(int rows, int cols);
  // The cells the console gave last, whether or not they could be shown.
  const Screen& Latest() const { return latest_; }

 private:
  void Draw(bool everything);
  void DrawCell(int row, int col, const Cell& cell);
  short PairOf(std::uint8_t attr) const;

  Screen latest_;  // what the console last gave
  Screen shown_;   // what is on the tty (valid_ only)
  bool valid_ = false;
  int shownRows_ = 0;  // console rows on the tty: 25, or 24 folded
  int cursorRow_ = 1, cursorCol_ = 1;
  bool cursorVisible_ = true;
  bool suspended_ = false;
  bool brightColours_ = false;  // 16 colours: bright foregrounds as colours
  bool colours_ = false;
};

}  // namespace tempora
