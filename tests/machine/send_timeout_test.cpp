// A caller who stops taking output: a socket whose far end no longer reads,
// a serial line held by XOFF. The send gives up after the send time-out and
// the carrier counts as lost; a slow caller who keeps reading does not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "machine/serial_line.h"
#include "machine/stdio_line.h"
#include "machine/telnet_line.h"

namespace tempora {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTimeout = 0.5;
const std::string kMegabyte(1 << 20, 'x');

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Two connected descriptors, both closed when they go: a socket pair or a
// pty's master and slave.
struct FdPair {
  int first = -1;
  int second = -1;
  FdPair() = default;
  FdPair(const FdPair&) = delete;
  FdPair& operator=(const FdPair&) = delete;
  ~FdPair() {
    if (first >= 0) close(first);
    if (second >= 0) close(second);
  }
  bool OpenSockets() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return false;
    first = sv[0];
    second = sv[1];
    return true;
  }
  bool OpenPty() { return openpty(&first, &second, nullptr, nullptr, nullptr) == 0; }
};

// Opens `line` with the test's send time-out; what OpenPort returned.
int OpenWithTimeout(Line& line) {
  line.SetSendTimeout(kTimeout);
  return line.OpenPort();
}

// Reads `fd` until told to stop, pausing `pauseMs` after each read.
class Reader {
 public:
  Reader(int fd, int pauseMs)
      : thread_([this, fd, pauseMs] {
          char buffer[65536];
          while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0 && read(fd, buffer, sizeof buffer) <= 0) return;
            if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
          }
        }) {}
  ~Reader() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(SendTimeout, ASocketNobodyReadsIsLostAfterTheTimeOut) {
  FdPair sockets;
  ASSERT_TRUE(sockets.OpenSockets());
  TelnetLine line(sockets.first);
  ASSERT_EQ(OpenWithTimeout(line), 0x1954);
  const auto start = Clock::now();
  line.SendPortText(kMegabyte);
  const double took = SecondsSince(start);
  EXPECT_TRUE(line.CarrierDropped());
  EXPECT_GE(took, kTimeout * 0.9);
  EXPECT_LT(took, kTimeout + 2);
  // The descriptor is back to blocking, as the BBS handed it over.
  EXPECT_EQ(fcntl(sockets.first, F_GETFL) & O_NONBLOCK, 0);
}

TEST(SendTimeout, ASlowReaderKeepsTheLine) {
  FdPair sockets;
  ASSERT_TRUE(sockets.OpenSockets());
  TelnetLine line(sockets.first);
  ASSERT_EQ(OpenWithTimeout(line), 0x1954);
  {
    Reader reader(sockets.second, 100);
    line.SendPortText(kMegabyte);
    EXPECT_FALSE(line.CarrierDropped());
  }
}

// A BBS's pty: the door's sends wait with a deadline, yet the open file the
// BBS shares with the door never turns non-blocking, not even during a send
// that the caller holds up (the door sends through an open file of its own).
TEST(SendTimeout, APtyNobodyReadsIsLostAfterTheTimeOutAndTheBbssFileStaysBlocking) {
  FdPair pty;
  ASSERT_TRUE(pty.OpenPty());
  const int slave = pty.second;
  std::atomic<bool> sending{true}, sawNonBlocking{false};
  {
    StdioLine line(slave, slave);
    ASSERT_EQ(OpenWithTimeout(line), 0x1954);
    std::thread watcher([&] {
      while (sending) {
        if ((fcntl(slave, F_GETFL) & O_NONBLOCK) != 0) sawNonBlocking = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const auto start = Clock::now();
    line.SendPortText(kMegabyte);
    const double took = SecondsSince(start);
    sending = false;
    watcher.join();
    EXPECT_TRUE(line.CarrierDropped());
    EXPECT_GE(took, kTimeout * 0.9);
    EXPECT_LT(took, kTimeout + 2);
  }
  EXPECT_FALSE(sawNonBlocking);
}

TEST(SendTimeout, ASlowReaderOfAPtyKeepsTheLineAndGetsEveryByte) {
  FdPair pty;
  ASSERT_TRUE(pty.OpenPty());
  const int master = pty.first, slave = pty.second;
  StdioLine line(slave, slave);
  ASSERT_EQ(OpenWithTimeout(line), 0x1954);
  const std::string text = kMegabyte.substr(0, 1 << 18);
  std::size_t received = 0;
  std::thread reader([&] {
    char buffer[65536];
    while (received < text.size()) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return;
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return;
      received += static_cast<std::size_t>(n);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  line.SendPortText(text);
  reader.join();
  EXPECT_FALSE(line.CarrierDropped());
  EXPECT_EQ(received, text.size());
  line.ClosePort();
}

// True once the pty's XOFF has reached its line discipline and holds output
// (20 s at most). The XOFF is passed on by a kernel worker that a loaded
// machine runs late, so no fixed pause is enough: a write to the slave is
// tried until it is refused. A byte that still goes through before that
// reaches the master, where the test's reader drops it.
bool OutputHeld(int slave) {
  const int flags = fcntl(slave, F_GETFL);
  if (flags < 0 || fcntl(slave, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  const auto end = Clock::now() + std::chrono::seconds(20);
  bool held = false;
  while (!held && Clock::now() < end) {
    if (write(slave, "x", 1) < 0 && errno == EAGAIN) {
      held = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  fcntl(slave, F_SETFL, flags);
  return held;
}

TEST(SendTimeout, XoffOnASerialLineIsLostAfterTheTimeOut) {
  FdPair pty;
  ASSERT_TRUE(pty.OpenPty());
  const int master = pty.first, slave = pty.second;
  SerialLine line(ptsname(master));
  ASSERT_EQ(OpenWithTimeout(line), 0x1954);
  {
    // The caller reads all the while, but has said XOFF: the line's own
    // flow control holds the output.
    ASSERT_EQ(write(master, "\x13", 1), 1);
    ASSERT_TRUE(OutputHeld(slave));
    Reader reader(master, 0);
    const auto start = Clock::now();
    line.SendPortText(kMegabyte);
    EXPECT_TRUE(line.CarrierDropped());
    EXPECT_LT(SecondsSince(start), kTimeout + 2);
  }
  line.ClosePort();
}

}  // namespace
}  // namespace tempora
