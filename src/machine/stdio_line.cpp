#include "machine/stdio_line.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tempora {

int StdioLine::OpenPort() {
  // Both descriptors must be open; what they are tells whether they are one
  // device.
  struct stat in {
  }, out{};
  if (fstat(inFd_, &in) != 0 || fstat(outFd_, &out) != 0) return 0;
  // The modes found at the first opening are the ones put back at the end;
  // a reopening (the port refresh) finds the line raw already.
  if (!inMode_.Active()) inMode_.Apply(inFd_);
  // Modes belong to the device: a second terminal only when it is another one.
  const bool sameDevice = in.st_rdev == out.st_rdev && in.st_ino == out.st_ino;
  if (!outMode_.Active() && !sameDevice) outMode_.Apply(outFd_);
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
