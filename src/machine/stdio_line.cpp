#include "machine/stdio_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tempora {

namespace {

bool SameDevice(int a, int b) {
  struct stat sa {
  }, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

int StdioLine::OpenPort() {
  if (fcntl(inFd_, F_GETFD) < 0 || fcntl(outFd_, F_GETFD) < 0) return 0;
  inMode_.Apply(inFd_);
  // Modes belong to the device: a second terminal only when it is another one.
  if (!SameDevice(inFd_, outFd_)) outMode_.Apply(outFd_);
  Attach(inFd_, outFd_);
  return 0x1954;
}

void StdioLine::ClosePort() {
  outMode_.Restore();
  inMode_.Restore();
  Detach();
}

}  // namespace tempora
