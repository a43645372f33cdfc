#pragma once
// `tempora --check CONFIG [options]`: reads the command line, the
// configuration, the drop file and the time route as a session would, and
// says what it understood and every problem, before a caller meets them.
// Nothing is written; no line is opened.
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "machine/clock.h"

namespace tempora {

struct SetupCheckInputs {
  std::string commandLine;  // as the door would get it, without "--check"
  std::function<std::string(std::string_view)> environment;
  Clock& clock;
  // Where a display file missing from the door directory is taken from.
  std::string displayFileFallback;
};

// Writes the report to `out`: what a session would use, then one line for
// each problem ("problem:", the session would fail or a change of the
// caller's time would) and each note ("note:", the session runs but surely
// not as meant), each naming the file, the line and the value. Returns the
// exit status: 0 when a session would run, 1 when it would fail, 2 for a
// command line the door refuses.
int CheckSetup(const SetupCheckInputs& inputs, std::ostream& out);

}  // namespace tempora
