#include "machine/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tempora {

namespace {

// Raw, speed untouched; the modem's DCD counts (no CLOCAL), hardware and
// software flow control both on, as flow-control selector 3 asks.
void MakeSerialRaw(termios& t) {
  const speed_t in = cfgetispeed(&t), out = cfgetospeed(&t);
  RawMode::MakeRaw(t);
  cfsetispeed(&t, in);
  cfsetospeed(&t, out);
  t.c_cflag |= CREAD | CRTSCTS;
  t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
  t.c_iflag |= IXON | IXOFF;
}

}  // namespace

int SerialLine::OpenPort() {
  ClosePort();
  // Non-blocking open: a modem without carrier yet must not hang the open.
  fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return 0;
  mode_.Apply(fd_, MakeSerialRaw);
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  int lines = 0;
  modemLines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
  Attach(fd_, fd_);
  return 0x1954;
}

void SerialLine::ClosePort() {
  Detach();
  mode_.Restore();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool SerialLine::CarrierPresent() {
  if (!modemLines_ || fd_ < 0) return true;
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) != 0) return true;
  return (lines & TIOCM_CAR) != 0;
}

}  // namespace tempora
