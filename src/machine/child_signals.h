#pragma once
// The signal state a program the door starts (the sysop's shell, a route's
// program) begins with: every disposition at its default and nothing
// blocked, whatever the door handles, ignores or holds off (the hang-up
// signals, SIGPIPE, SIGXFSZ, SIGCHLD, SIGTTOU). Only async-signal-safe
// calls: it runs between fork and exec.
namespace tempora {

void ResetSignalsForChild();

}  // namespace tempora
