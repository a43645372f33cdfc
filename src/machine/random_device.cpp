#include "machine/random_device.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace tempora {

std::uint64_t ReadRandomDevice() {
  unsigned char bytes[sizeof(std::uint64_t)];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // Never blocks: early in boot the pool may not be ready, and a play must
    // not wait for it.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, GRND_NONBLOCK);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    got += static_cast<std::size_t>(n);
  }
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace tempora
