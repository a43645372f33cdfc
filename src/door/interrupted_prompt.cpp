#include "door/interrupted_prompt.h"

#include "door/door.h"

namespace tempora {

InterruptedPrompt InterruptedPrompt::Save(Door& door) {
  InterruptedPrompt saved;
  door.display.SaveScreen(saved.image_);
  saved.row_ = door.display.CursorRow();
  saved.col_ = door.display.CursorCol();
  saved.typed_ = door.lastInput;
  // Every prompt a sysop can interrupt is a continue prompt, which has set
  // keepLineOpen for its own input. Left set, the first chat line would end
  // without a line end, and the prompt, robbed of its flag, would end with
  // one and scroll the redrawn screen.
  saved.keepLineOpen_ = door.framework.keepLineOpen;
  door.framework.keepLineOpen = false;
  return saved;
}

void InterruptedPrompt::Restore(Door& door) const {
  door.WaitForEnter();
  door.RedrawSavedScreen(image_);
  door.display.MoveTo(row_, col_);
  door.display.PutText("", {.fore = 15, .row = row_, .col = col_});
  door.lastInput = typed_;
  door.framework.keepLineOpen = keepLineOpen_;
}

}  // namespace tempora
