#pragma once
// The whole program for one session: start-up, the bank's menu loop, and the
// way out. Returns the exit code (always 0); every end of the session,
// orderly or not, comes back here.
#include <string>
#include <string_view>

#include "door/door.h"

namespace tempora {

inline constexpr std::string_view kDoorName = "Tempora";
inline constexpr std::string_view kDoorVersion = " V1.3";

int RunTempora(Machine machine, std::string commandLine);

}  // namespace tempora
