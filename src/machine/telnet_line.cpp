/*
 * Passes what the socket receives through the telnet decoder and sends the decoder's answers back
 * at once.
 */
#include "machine/telnet_line.h"

#include <fcntl.h>

namespace tempora {

int TelnetLine::OpenPort() {
  if (fd_ < 0 || fcntl(fd_, F_GETFD) < 0) return 0;
  Attach(fd_, fd_);
  if (!greeted_) {
    greeted_ = true;
    WriteRaw(decoder_.Greeting());
  }
  return 0x1954;
}

void TelnetLine::Received(std::string_view raw, std::string& data) {
  // Decode appends to replies_, so answers left from the last read would be sent again.
  replies_.clear();
  decoder_.Decode(raw, data, replies_);
  if (!replies_.empty()) WriteRaw(replies_);
}

}  // namespace tempora
