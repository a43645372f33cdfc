#pragma once
// What the sysop's chat and shell take away from the caller's prompt and give
// back afterwards: the local screen, the tracked cursor, the text typed so
// far and whether the prompt ends without a line end.
#include <string>

#include "machine/screen.h"

namespace tempora {

class Door;

class InterruptedPrompt {
 public:
  // Saves the prompt's state. The chat's and the shell's own input lines end
  // with line ends of their own, so the prompt's keepLineOpen is held here
  // and cleared until Restore.
  static InterruptedPrompt Save(Door& door);

  // The caller's ENTER, both screens redrawn from the saved image, the cursor
  // and the typed text back where they were.
  void Restore(Door& door) const;

 private:
  ScreenImage image_;
  int row_ = 1;
  int col_ = 1;
  std::string typed_;
  bool keepLineOpen_ = false;
};

}  // namespace tempora
