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
  // The modes found at the first opening are the ones put back at the end;
  // a reopening (the port refresh) finds the line raw already.
  if (!inMode_.Active()) inMode_.Apply(inFd_);
  // Modes belong to the device: a second terminal only when it is another one.
  if (!outMode_.Active() && !SameDevice(inFd_, outFd_)) outMode_.Apply(outFd_);
  Attach(inFd_, outFd_);
  return 0x1954;
}

void StdioLine::ClosePort() { Detach(); }

StdioLine::~StdioLine() {
  Detach();
  outMode_.Restore();
  inMode_.Restore();
}

}  // namespace tempora
