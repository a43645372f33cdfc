#include "machine/fd_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>

#include "machine/hang_up_signals.h"
#include "machine/real_clock.h"
#include "machine/terminal_restore.h"

namespace tempora {

namespace {

#ifdef POLLRDHUP
constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL | POLLRDHUP;
#else
constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;
#endif

// The device numbers of Unix 98 pty slaves (/dev/pts/N).
constexpr unsigned kPtySlaveMajors[2] = {136, 143};

// Makes writes to `fd` return EAGAIN instead of blocking for as long as it
// lives, so that a send can wait with a deadline. The flag belongs to the
// open file, which the BBS may share: it is set only around a send and put
// back after it.
class NonBlockingWrites {
 public:
  explicit NonBlockingWrites(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) {
      set_ = fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK) == 0;
    }
  }
  ~NonBlockingWrites() {
    if (set_) fcntl(fd_, F_SETFL, flags_);
  }
  NonBlockingWrites(const NonBlockingWrites&) = delete;
  NonBlockingWrites& operator=(const NonBlockingWrites&) = delete;

 private:
  int fd_;
  int flags_;
  bool set_ = false;
};

}  // namespace

void FdLine::Attach(int inFd, int outFd) {
  InstallTerminalGuards();
  inFd_ = inFd;
  outFd_ = outFd;
  open_ = true;
  carrierLost_ = false;
  buffer_.clear();
  next_ = 0;
  ChooseSendRoute(outFd);
}

// Sends must not block (a deadline watches a caller who stops reading), but
// O_NONBLOCK belongs to the open file, which the BBS may share. A socket is
// sent to with MSG_DONTWAIT. A pty's slave, what most Linux BBSes give a
// door, is opened a second time through /proc: an open file of the door's
// own, non-blocking for good. Anything else (a serial device, a pipe, or a
// second open that fails) has the flag set around each send and put back.
void FdLine::ChooseSendRoute(int outFd) {
  ownOut_ = UniqueFd();
  sendFd_ = outFd;
  socketOut_ = false;
  struct stat st {};
  if (fstat(outFd, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    socketOut_ = true;
    return;
  }
  if (S_ISCHR(st.st_mode) && major(st.st_rdev) >= kPtySlaveMajors[0] &&
      major(st.st_rdev) <= kPtySlaveMajors[1]) {
    const std::string path = "/proc/self/fd/" + std::to_string(outFd);
    const int own = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0) {
      ownOut_ = UniqueFd(own);
      sendFd_ = own;
    }
  }
}

void FdLine::Fill() {
  buffer_.clear();
  next_ = 0;
  if (carrierLost_) return;
  pollfd p{inFd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  if ((p.revents & POLLIN) == 0) {
    if ((p.revents & kHangUpEvents) != 0) carrierLost_ = true;
    return;
  }
  char raw[4096];
  const ssize_t n = read(inFd_, raw, sizeof raw);
  if (n > 0) {
    Received(std::string_view(raw, static_cast<std::size_t>(n)), buffer_);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    carrierLost_ = true;  // EOF, EIO after a hang-up, ECONNRESET, ...
  }
}

int FdLine::ReadPortChar() {
  if (!open_) return 0;
  for (bool filled = false;; filled = true) {
    while (next_ < buffer_.size()) {
      const auto byte = static_cast<unsigned char>(buffer_[next_++]);
      if (byte != 0) return byte;
    }
    if (filled) return 0;
    Fill();
  }
}

bool FdLine::HasBufferedInput() const {
  if (!open_) return false;
  for (std::size_t i = next_; i < buffer_.size(); ++i) {
    if (buffer_[i] != '\0') return true;  // NUL bytes are never reported
  }
  return false;
}

bool FdLine::HangUpSeen() {
  pollfd p[2] = {{inFd_, 0, 0}, {outFd_, 0, 0}};
#ifdef POLLRDHUP
  p[0].events = POLLRDHUP;
#endif
  const int n = poll(p, outFd_ == inFd_ ? 1 : 2, 0);
  if (n <= 0) return false;
  return ((p[0].revents | (outFd_ == inFd_ ? 0 : p[1].revents)) & kHangUpEvents) != 0;
}

bool FdLine::CarrierDropped() {
  if (!open_) return false;
  if (!carrierLost_ && (HangUpSignalled() || HangUpSeen() || !CarrierPresent()))
    carrierLost_ = true;
  return carrierLost_;
}

bool FdLine::WriteRaw(std::string_view bytes) {
  if (bytes.empty() || carrierLost_) return !carrierLost_;
  std::optional<NonBlockingWrites> nonBlocking;
  if (!ownOut_ && !socketOut_) nonBlocking.emplace(outFd_);
  // The deadline runs from the first refusal after the last byte the caller
  // accepted (negative: none yet), so a send that goes through at once
  // never reads the clock.
  double stalledSince = -1;
  while (!bytes.empty() && !carrierLost_) {
    const ssize_t n = socketOut_
                          ? send(outFd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                          : write(sendFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      stalledSince = -1;
    } else if (n < 0 && errno == EINTR) {
      // A hang-up signal ends a write that the caller holds up: the rest
      // would never be read.
      if (HangUpSignalled()) carrierLost_ = true;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The caller is not reading (or flow control holds the output): wait
      // until it may go on, a second at a time (a hang-up signal wakes the
      // wait at once) and no longer than the send time-out.
      const double now = MonotonicSeconds();
      if (stalledSince < 0) stalledSince = now;
      const double stalled = now - stalledSince;
      if (sendTimeout_ > 0 && stalled >= sendTimeout_) {
        carrierLost_ = true;
        break;
      }
      const double wait = sendTimeout_ > 0 ? std::min(1.0, sendTimeout_ - stalled) : 1.0;
      pollfd p[2] = {{sendFd_, POLLOUT, 0}, {HangUpWakeFd(), POLLIN, 0}};
      poll(p, p[1].fd >= 0 ? 2 : 1, static_cast<int>(std::ceil(wait * 1000.0)));
      if (!CarrierPresent() || HangUpSignalled() ||
          (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        carrierLost_ = true;
    } else {
      carrierLost_ = true;  // EPIPE, EIO, ECONNRESET: the rest is dropped
    }
  }
  return !carrierLost_;
}

void FdLine::SendPortText(std::string_view bytes) {
  if (!open_ || carrierLost_ || bytes.empty()) return;
  wire_.clear();
  Encode(bytes, wire_);
  WriteRaw(wire_);
}

}  // namespace tempora
