#include "door/interrupted_prompt.h"

#include <algorithm>

#include "door/door.h"

namespace tempora {
namespace {

constexpr int kTextCells = 23 * kScreenCols;  // rows 1 to 23

}  // namespace

InterruptedPrompt InterruptedPrompt::Save(Door& door) {
  InterruptedPrompt saved;
  door.display.SaveScreen(saved.image_);
  saved.row_ = door.display.CursorRow;
  saved.col_ = door.display.CursorCol;
  saved.typed_ = door.LastInput;
  // Every prompt a sysop can interrupt is a continue prompt, which has set
  // KeepLineOpen for its own input. Left set, the first chat line would end
  // without a line end, and the prompt, robbed of its flag, would end with
  // one and scroll the redrawn screen.
  saved.keepLineOpen_ = door.KeepLineOpen;
  door.KeepLineOpen = 0;
  return saved;
}

void InterruptedPrompt::Restore(Door& door) const {
  door.WaitForEnter();
  door.RedrawSavedScreen(image_);
  if (door.record.localDisplay == -1) {
    // The redraw's local copy goes through the console device, where a row
    // written to its 80th column moves the cursor on at once and the row's
    // line end then scrolls the text window. The saved cells put the local
    // text rows back exactly; the sysop's rows stay as they are now.
    Console& console = door.machine().console;
    Screen cells = console.Cells();
    std::copy_n(image_.cells.begin(), kTextCells, cells.cells.begin());
    console.SetCells(cells);
  }
  door.display.CursorRow = row_;
  door.display.CursorCol = col_;
  door.display.PutText("", {.fore = 15, .row = row_, .col = col_});
  door.LastInput = typed_;
  door.KeepLineOpen = keepLineOpen_;
}

}  // namespace tempora
