#pragma once
// The process's own limits: what the door does when the system refuses it
// something.

namespace tempora {

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default
// action kills the process in the middle of whatever it was writing. Ignored,
// the write fails with EFBIG instead and takes the door's ordinary error
// path: the half-done change is undone and the error is logged.
void IgnoreFileSizeSignal();

}  // namespace tempora
