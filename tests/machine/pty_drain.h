#pragma once
// Reads what a program has written to a pty's slave side, from the master.
// A pty hands bytes on to the master through a kernel worker, which a loaded
// machine runs late: waiting for a quiet moment can stop before everything has
// come through. So a marker is written through the slave after the program's
// bytes; it arrives after them, and the read ends exactly there.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace tempora::test {

inline std::string DrainPty(int master) {
  static constexpr std::string_view kMarker = "\x02<drained>\x03";
  const int slave = ::open(ptsname(master), O_WRONLY | O_NOCTTY);
  if (slave < 0) return {};
  const bool marked =
      ::write(slave, kMarker.data(), kMarker.size()) == static_cast<ssize_t>(kMarker.size());
  ::close(slave);
  std::string out;
  char buf[4096];
  while (marked && !std::string_view(out).ends_with(kMarker)) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (std::string_view(out).ends_with(kMarker)) out.resize(out.size() - kMarker.size());
  return out;
}

}  // namespace tempora::test
