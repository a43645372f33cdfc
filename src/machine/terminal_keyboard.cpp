/*
 * Turns terminal bytes into keys: ReadKey asks the decoder first and calls ReadMore when it needs
 * bytes; once lost_ is set, no further read is tried.
 */
#include "machine/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tempora {

bool TerminalKeyboard::ReadMore(int timeoutMs) {
  if (lost_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  // POLLIN is tested before the hang-up flags, so bytes still waiting when the line drops are read
  // first.
  if ((p.revents & POLLIN) == 0) {
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) lost_ = true;
    return false;
  }
  char bytes[256];
  const ssize_t n = read(fd_, bytes, sizeof bytes);
  if (n > 0) {
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) lost_ = true;
  return false;
}

std::string TerminalKeyboard::ReadKey() {
  if (beforeRead_) beforeRead_();
  ReadMore(0);
  std::string key;
  for (;;) {
    switch (decoder_.Next(key, false)) {
      case KeyDecoder::Status::kKey:
        return key;
      case KeyDecoder::Status::kEmpty:
        return {};
      case KeyDecoder::Status::kIncomplete:
        if (ReadMore(escapeTimeMs_)) continue;
        // The wait brought nothing, so the decoder is asked again with true; no key and nothing
        // pending gives an empty string.
        if (decoder_.Next(key, true) == KeyDecoder::Status::kKey) return key;
        if (!decoder_.HasPending()) return {};
    }
  }
}

}  // namespace tempora
