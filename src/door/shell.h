#pragma once
// The sysop's shell (F5): the caller is told, the sysop works in a shell on
// the console's terminal, and the caller's prompt comes back as it was. The
// caller's time keeps running meanwhile.
namespace tempora {

class Door;

// Runs Machine::runShell (nothing when there is none) between the message to
// the caller and the way back to the interrupted prompt.
void SysopShell(Door& door);

}  // namespace tempora
