#pragma once
// The whole program for one session: start-up, the bank's menu loop, and the
// way out. Returns the exit code: 0 at every end of a session, orderly or
// not; kRefusedExit when the command line stopped the door before any
// session began.
#include <string>
#include <string_view>

#include "door/door.h"

namespace tempora {

inline constexpr std::string_view kDoorName = "Tempora";
inline constexpr std::string_view kDoorVersion = " V1.3";

// The exit code of a door that started no session: a command line it cannot
// run (or a check that found a session would fail). A BBS reads the drop file
// back unchanged, and a start script or service manager sees the failure.
inline constexpr int kRefusedExit = 2;

// Why the door cannot run on `commandLine`, in one line without a line end: a
// word no option matches, or a time route it does not know. Empty when it
// can.
std::string CommandLineRefusal(std::string_view commandLine);

// Records a refusal where the sysop looks after a caller was turned away: the
// system log, and the error log as an illegal function call on the command
// line (error 5, location 3).
void RecordRefusal(std::string_view refusal, Clock& clock);

int RunTempora(Machine machine, std::string commandLine);

}  // namespace tempora
