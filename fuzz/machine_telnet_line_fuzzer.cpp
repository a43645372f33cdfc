// The telnet line on a socket pair, the caller's side sending arbitrary
// bytes. What the door reads one key at a time is the decoder's data for
// the same bytes (NUL bytes are never keys), whatever the reads' cut; what
// the caller's side receives is the door's offers and the decoder's answers;
// the line keeps its carrier until the caller's side closes, then loses it.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "machine/telnet_decoder.h"
#include "machine/telnet_line.h"

namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  while (Readable(fd)) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw = tempora::fuzz::TextOf(data, size);
  tempora::TelnetDecoder reference;
  std::string expectedData, expectedReplies = reference.Greeting();
  reference.Decode(raw, expectedData, expectedReplies);
  std::string expectedKeys;
  for (char c : expectedData)
    if (c != '\0') expectedKeys += c;

  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  {
    tempora::TelnetLine line(fds[0]);
    if (line.OpenPort() != 0x1954) __builtin_trap();
    if (write(fds[1], raw.data(), raw.size()) != static_cast<ssize_t>(raw.size())) __builtin_trap();
    std::string keys;
    for (;;) {
      const int c = line.ReadPortChar();
      if (c < 0 || c > 255) __builtin_trap();
      if (c != 0) {
        keys += static_cast<char>(c);
      } else if (!Readable(fds[0])) {
        break;
      }
    }
    if (keys != expectedKeys) __builtin_trap();
    if (line.HasBufferedInput()) __builtin_trap();
    if (ReadAll(fds[1]) != expectedReplies) __builtin_trap();
    if (line.CarrierDropped()) __builtin_trap();
    close(fds[1]);
    line.ReadPortChar();
    if (!line.CarrierDropped()) __builtin_trap();
    line.ClosePort();
  }
  close(fds[0]);
  return 0;
}
