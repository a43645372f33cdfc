#pragma once
// Notes for the sysop that have no place in the session (a journal line or
// an error log entry that could not be written). They go to the system log,
// and to standard error only when standard error leads somewhere else than
// the caller's line: a door on standard input and output, started by a BBS
// or inetd with 2>&1 or on the caller's terminal, would otherwise show the
// note to the caller.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace tempora {

// The open file behind a descriptor, as fstat and ttyname see it.
struct OpenFileId {
  bool open = false;     // false when fstat failed (the descriptor is closed)
  dev_t device = 0;      // st_dev
  ino_t inode = 0;       // st_ino
  std::string terminal;  // ttyname, or empty when not a terminal
  bool operator==(const OpenFileId&) const = default;
};

OpenFileId OpenFileOf(int fd);

// True when `a` and `b` are the same file: the same device and inode, or
// the same terminal by name.
bool SameOpenFile(const OpenFileId& a, const OpenFileId& b);

// True when a note written to standard error (`err`) cannot reach the
// caller on standard input (`in`) or output (`out`): standard error is open
// and neither of them.
bool NoteMayGoToStderr(const OpenFileId& in, const OpenFileId& out, const OpenFileId& err);

// Sends `text` to syslog (LOG_USER, LOG_WARNING, ident "tempora") only.
void SystemLogNote(std::string_view text);

// Sends `text` to syslog (LOG_USER, LOG_WARNING, ident "tempora") and, when
// NoteMayGoToStderr holds for descriptors 0, 1 and 2, to standard error as
// "tempora: <text>" and a line end.
void SysopNote(std::string_view text);

}  // namespace tempora
