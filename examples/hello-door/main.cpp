// hello-door: a one-liner wall, the smallest door worth running on the
// Tempora door kit.
//
//   hello-door CONFIG [LOCAL] [/SOCKET=n] [/DEVICE=path] [/CONSOLE=tty] [/UTF8]
//
// CONFIG's first line names the drop file (DOOR.SYS, DOOR32.SYS and the
// other kinds the kit reads); its next three lines are the BBS's and the
// sysop's names. The wall is wall.txt in the current directory.
#include <kit/door_kit.h>

#include "wall.h"

int main(int argc, char** argv) {
  return tempora::kit::RunDoor(argc, argv, {.name = "Hello Door", .version = " 1.0"},
                               hello::RunWall);
}
