#include "door/shell.h"

#include "door/door.h"
#include "door/interrupted_prompt.h"
#include "machine/helpers.h"

namespace tempora {

void SysopShell(Door& door) {
  Display& display = door.display;
  const InterruptedPrompt prompt = InterruptedPrompt::Save(door);

  display.NewLines(1);
  display.PutText("Sysop has exited to DOS ...", {.fore = 12, .back = 0, .lineEnd = 1});
  display.NewLines(1);

  Console& console = door.machine().console;
  console.SetWindow(1, kScreenRows);
  console.ClearWindow(MakeAttribute(7, 0));
  // The shell's exit status is the sysop's business: an error or a killed
  // shell brings him back like an ordinary exit.
  if (door.machine().runShell) door.machine().runShell();

  console.ClearWindow(MakeAttribute(7, 0));
  // The minutes in the shell are no inactivity of the caller.
  door.framework.lastKeyTime = static_cast<double>(door.SecondsOfDay());
  display.ClearScreen(0);
  display.NewLines(2);
  display.PutText("I'm back. Thanks for waiting!",
                  {.fore = 11, .back = 0, .lineEnd = 1, .centre = 1});
  prompt.Restore(door);
}

}  // namespace tempora
