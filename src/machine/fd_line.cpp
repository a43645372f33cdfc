#include "machine/fd_line.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "machine/hang_up_signals.h"
#include "machine/terminal_restore.h"

namespace tempora {

namespace {

#ifdef POLLRDHUP
constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL | POLLRDHUP;
#else
constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;
#endif

}  // namespace

void FdLine::Attach(int inFd, int outFd) {
  InstallTerminalGuards();
  inFd_ = inFd;
  outFd_ = outFd;
  open_ = true;
  carrierLost_ = false;
  buffer_.clear();
  next_ = 0;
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
  while (!bytes.empty() && !carrierLost_) {
    const ssize_t n = write(outFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      // A hang-up signal ends a write that the caller holds up: the rest
      // would never be read.
      if (HangUpSignalled()) carrierLost_ = true;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Flow control holds the output: wait until it may go on.
      pollfd p[2] = {{outFd_, POLLOUT, 0}, {HangUpWakeFd(), POLLIN, 0}};
      poll(p, p[1].fd >= 0 ? 2 : 1, 1000);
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
