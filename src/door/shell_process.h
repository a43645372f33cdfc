#pragma once
// The sysop's interactive shell as a child process on the console's
// terminal, and the Machine::runShell that main builds from it.
#include <functional>
#include <string>
#include <string_view>

namespace tempora {

class Terminal;

// $SHELL when it is set and not empty, else /bin/sh.
std::string SysopShellPath(const std::function<std::string(std::string_view)>& environment);

// Runs `shellPath` with no arguments, its standard input, output and error on
// `ttyFd` and no other descriptor of the door, and waits for it. When the tty
// is the door's controlling terminal the shell gets it as its foreground
// process group (its Ctrl-C never reaches the door) until it exits. Returns
// the wait status, or -1 when no process could be started.
int RunInteractiveShell(int ttyFd, const std::string& shellPath);

// Suspends the terminal's view, restoring the modes the tty had, runs the
// shell on it, and takes the terminal back, redrawn.
std::function<int()> ShellOnTerminal(Terminal& terminal,
                                     std::function<std::string(std::string_view)> environment);

}  // namespace tempora
