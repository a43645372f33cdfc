/*
 * Sends a note to the system log first, then compares the open files behind descriptors 0, 1 and 2
 * to decide whether standard error gets it too.
 */
#include "machine/sysop_note.h"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>

namespace tempora {

OpenFileId OpenFileOf(int fd) {
  OpenFileId id;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return id;
  id.open = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  if (::isatty(fd) == 1) {
    if (const char* name = ::ttyname(fd)) id.terminal = name;
  }
  return id;
}

bool SameOpenFile(const OpenFileId& a, const OpenFileId& b) {
  // Closed descriptors keep zero for device and inode, so two of them would otherwise compare
  // equal.
  if (!a.open || !b.open) return false;
  if (a.device == b.device && a.inode == b.inode) return true;
  // Without the empty check, any two files that are not terminals would match here.
  return !a.terminal.empty() && a.terminal == b.terminal;
}

bool NoteMayGoToStderr(const OpenFileId& in, const OpenFileId& out, const OpenFileId& err) {
  return err.open && !SameOpenFile(err, in) && !SameOpenFile(err, out);
}

void SystemLogNote(std::string_view text) {
  ::openlog("tempora", LOG_PID, LOG_USER);
  ::syslog(LOG_USER | LOG_WARNING, "%.*s", static_cast<int>(text.size()), text.data());
  ::closelog();
}

void SysopNote(std::string_view text) {
  // The view need not end in a zero byte, so "%.*s" is given its length as an int.
  const int length = static_cast<int>(text.size());
  SystemLogNote(text);
  if (NoteMayGoToStderr(OpenFileOf(STDIN_FILENO), OpenFileOf(STDOUT_FILENO),
                        OpenFileOf(STDERR_FILENO))) {
    std::fprintf(stderr, "tempora: %.*s\n", length, text.data());
  }
}

}  // namespace tempora
