// Erasing one line of both screens from a column to its end.
#include <string>

#include "display/colour.h"
#include "display/display.h"
#include "display/steps.h"

namespace tempora {
namespace {

TextStyle EmptyAt(int row, int col) {
  TextStyle style;
  style.fore = 0;
  style.row = row;
  style.col = col;
  return style;
}

}  // namespace

void Display::ClearToEol(int row, int col, int back) {
  if (row < 1 || row > kLastTextRow || col < 1 || col > kLastCol) return;
  int step = 9102;
  RunSteps(step, [&] {
    const Console::Batch batch(console_);
    step = 9105;
    const std::string erase = ColourPrefix(15, back, Monochrome()) + "\x1b[0K";

    step = 9110;
    // No line end after the erase on the local screen: on row 23 it would
    // scroll the text area, and the cursor is placed again below anyway.
    if (LocalShown()) {
      console_.SetCursor(row, col);
      console_.Write(erase);
    }

    step = 9120;
    if (Remote()) {
      PutText("", EmptyAt(row, col));
      // A caller without ANSI would get the sequences as text; the prompts
      // that clear their line give such a caller a line end of their own.
      if (record_.ansiActive == -1) SendRemote(erase);
    }

    step = 9131;
    PutText("", EmptyAt(cursorRow_, cursorCol_));
    console_.SetCursor(cursorRow_, cursorCol_);
  });
}

}  // namespace tempora
