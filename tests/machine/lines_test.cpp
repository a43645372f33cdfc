// The real lines on real descriptors: a pty (as a BBS hands one over), pipes,
// a socket pair for telnet, and a pty slave opened as a serial device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "machine/real_clock.h"
#include "machine/serial_line.h"
#include "machine/stdio_line.h"
#include "machine/telnet_decoder.h"
#include "machine/telnet_line.h"

namespace tempora {
namespace {

using Seconds = std::chrono::duration<double>;

struct Pty {
  int master = -1, slave = -1;
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    CloseMaster();
    if (slave >= 0) close(slave);
  }
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  std::string ReadMaster(std::size_t want) {
    std::string out;
    while (out.size() < want) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char buf[512];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

termios ModesOf(int fd) {
  termios t{};
  EXPECT_EQ(tcgetattr(fd, &t), 0);
  return t;
}

// Reads what the line has within `seconds`, waiting the real way.
std::string ReadFor(Line& line, std::size_t want, double seconds = 5) {
  RealClock clock;
  std::string got;
  const auto end = std::chrono::steady_clock::now() + Seconds(seconds);
  while (got.size() < want && std::chrono::steady_clock::now() < end && !line.CarrierDropped()) {
    for (int c; (c = line.ReadPortChar()) != 0;) got += static_cast<char>(c);
    if (got.size() < want) clock.WaitForInput(0.5, &line, nullptr);
  }
  return got;
}

// Raw from the first OpenPort to the line's end: the port refresh (ClosePort,
// OpenPort) leaves the modes alone, so a pty left cooked by the BBS never
// echoes, folds CR or turns Ctrl-C into a signal in between; the modes the
// line found come back once, when it goes.
TEST(StdioLineTest, RawFromOpenToTheEndThroughThePortRefresh) {
  Pty pty;
  const termios before = ModesOf(pty.slave);
  ASSERT_TRUE(before.c_lflag & ECHO);
  {
    StdioLine line(pty.slave, pty.slave);
    EXPECT_EQ(line.OpenPort(), 0x1954);
    const termios raw = ModesOf(pty.slave);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_iflag & (ISTRIP | ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    line.ClosePort();
    EXPECT_TRUE(SameModes(ModesOf(pty.slave), raw));
    line.OpenPort();
    EXPECT_TRUE(SameModes(ModesOf(pty.slave), raw));
    line.ClosePort();
    EXPECT_TRUE(SameModes(ModesOf(pty.slave), raw));
  }
  EXPECT_TRUE(SameModes(ModesOf(pty.slave), before));
}

TEST(StdioLineTest, EightBitCleanBothWays) {
  Pty pty;
  StdioLine line(pty.slave, pty.slave);
  line.OpenPort();
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  ASSERT_EQ(write(pty.master, all.data(), all.size()), static_cast<ssize_t>(all.size()));
  EXPECT_EQ(ReadFor(line, all.size()), all);
  line.SendPortText(all + "\n");
  EXPECT_EQ(pty.ReadMaster(all.size() + 1), all + "\n");  // no CR added, nothing changed
}

TEST(StdioLineTest, NulIsSkippedNotReportedAsNothing) {
  Pty pty;
  StdioLine line(pty.slave, pty.slave);
  line.OpenPort();
  ASSERT_EQ(write(pty.master, "a\0\0b", 4), 4);
  EXPECT_EQ(ReadFor(line, 2), "ab");
}

TEST(StdioLineTest, AWaitReturnsAtOnceWhileReadBytesAreStillBuffered) {
  // A caller's "10" arrives in one read; after the "1" is taken, the "0" sits
  // in the line's buffer and the descriptor has nothing more to say. The wait
  // must not block on the descriptor then.
  Pty pty;
  StdioLine line(pty.slave, pty.slave);
  line.OpenPort();
  ASSERT_EQ(write(pty.master, "10", 2), 2);
  RealClock clock;
  clock.WaitForInput(5, &line, nullptr);
  ASSERT_EQ(line.ReadPortChar(), '1');
  EXPECT_TRUE(line.HasBufferedInput());
  const auto start = std::chrono::steady_clock::now();
  clock.WaitForInput(5, &line, nullptr);
  EXPECT_LT(Seconds(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_EQ(line.ReadPortChar(), '0');
  EXPECT_FALSE(line.HasBufferedInput());
}

TEST(StdioLineTest, CarrierLossIsSeenWithinOneWaitWhenTheFarSideCloses) {
  Pty pty;
  StdioLine line(pty.slave, pty.slave);
  line.OpenPort();
  EXPECT_FALSE(line.CarrierDropped());
  std::thread hangUp([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty.CloseMaster();
  });
  RealClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.WaitForInput(10, &line, nullptr);
  const double waited = Seconds(std::chrono::steady_clock::now() - start).count();
  hangUp.join();
  EXPECT_LT(waited, 5.0);
  EXPECT_TRUE(line.CarrierDropped());
  EXPECT_EQ(line.ReadPortChar(), 0);
  EXPECT_EQ(line.PollFd(), -1);  // later waits sleep instead of waking at once
  line.SendPortText("gone");     // dropped, no error
  line.ClosePort();              // the restore meets EIO: expected
  EXPECT_FALSE(line.CarrierDropped());
}

TEST(StdioLineTest, PipesEndOfFileAndBrokenPipeAreCarrierLoss) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  StdioLine line(in[0], out[1]);
  EXPECT_EQ(line.OpenPort(), 0x1954);  // no terminal: no modes to set
  ASSERT_EQ(write(in[1], "hi", 2), 2);
  EXPECT_EQ(ReadFor(line, 2), "hi");
  close(out[0]);                          // the reader of our output is gone
  line.SendPortText("lost in the pipe");  // EPIPE, and SIGPIPE does not kill the door
  EXPECT_TRUE(line.CarrierDropped());
  close(in[1]);
  close(in[0]);
  close(out[1]);

  int in2[2], out2[2];
  ASSERT_EQ(pipe(in2), 0);
  ASSERT_EQ(pipe(out2), 0);
  StdioLine eof(in2[0], out2[1]);
  eof.OpenPort();
  close(in2[1]);  // end of file on input
  EXPECT_EQ(eof.ReadPortChar(), 0);
  EXPECT_TRUE(eof.CarrierDropped());
  close(in2[0]);
  close(out2[0]);
  close(out2[1]);
}

TEST(StdioLineTest, AnInvalidDescriptorDoesNotOpen) {
  StdioLine line(987, 988);
  EXPECT_EQ(line.OpenPort(), 0);
  EXPECT_EQ(line.ReadPortChar(), 0);
  EXPECT_FALSE(line.CarrierDropped());
}

// The modes come back when the process dies of a signal or calls exit()
// without closing the line.
TEST(StdioLineTest, ModesComeBackOnFatalSignalAndExit) {
  struct Case {
    const char* name;
    void (*leave)();
  };
  const Case cases[] = {
      {"SIGTERM", [] { std::raise(SIGTERM); }},
      {"SIGSEGV", [] { std::raise(SIGSEGV); }},
      {"exit()", [] { std::exit(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    const termios before = ModesOf(pty.slave);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      auto* line = new StdioLine(pty.slave, pty.slave);  // never destroyed
      line->OpenPort();
      c.leave();
      _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 3));
    EXPECT_TRUE(SameModes(ModesOf(pty.slave), before));
  }
}

TEST(TelnetLineTest, GreetsDecodesAnswersAndDoublesIac) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  TelnetLine line(sv[0]);
  EXPECT_EQ(line.OpenPort(), 0x1954);
  TelnetDecoder reference;
  const std::string greeting = reference.Greeting();
  char buf[256];
  ASSERT_EQ(read(sv[1], buf, sizeof buf), static_cast<ssize_t>(greeting.size()));
  EXPECT_EQ(std::string(buf, greeting.size()), greeting);

  const std::string first = "h\xff\xfd";  // data, then a DO cut after its verb
  const std::string second = "\x18i\xff\xff\r\n";
  ASSERT_EQ(write(sv[1], first.data(), first.size()), 3);
  EXPECT_EQ(ReadFor(line, 1), "h");
  ASSERT_EQ(write(sv[1], second.data(), second.size()), static_cast<ssize_t>(second.size()));
  EXPECT_EQ(ReadFor(line, 3), "i\xff\r");
  ASSERT_EQ(read(sv[1], buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "\xff\xfc\x18");  // WONT terminal-type

  line.SendPortText(
      "a\xff"
      "b");
  ASSERT_EQ(read(sv[1], buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4),
            "a\xff\xff"
            "b");

  // A port refresh keeps the socket and does not offer the options again.
  line.ClosePort();
  EXPECT_EQ(line.OpenPort(), 0x1954);
  pollfd p{sv[1], POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 50), 0);

  close(sv[1]);
  RealClock clock;
  clock.WaitForInput(10, &line, nullptr);
  EXPECT_TRUE(line.CarrierDropped());
  close(sv[0]);
}

TEST(SerialLineTest, OpensRawWithFlowControlAndRestoresOnClose) {
  Pty pty;
  const std::string path = ptsname(pty.master);
  const termios before = ModesOf(pty.slave);
  SerialLine line(path);
  ASSERT_EQ(line.OpenPort(), 0x1954);
  const int fd = line.PollFd();
  ASSERT_GE(fd, 0);
  const termios raw = ModesOf(fd);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_TRUE(raw.c_cflag & CRTSCTS);
  EXPECT_TRUE(raw.c_iflag & IXON);
  EXPECT_TRUE(raw.c_iflag & IXOFF);
  EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&before));  // speed as the BBS left it
  ASSERT_EQ(write(pty.master, "ok", 2), 2);
  EXPECT_EQ(ReadFor(line, 2), "ok");
  line.SendPortText("sent");
  EXPECT_EQ(pty.ReadMaster(4), "sent");
  line.ClosePort();
  EXPECT_EQ(line.PollFd(), -1);
  EXPECT_TRUE(SameModes(ModesOf(pty.slave), before));

  ASSERT_EQ(line.OpenPort(), 0x1954);  // the port refresh
  pty.CloseMaster();
  RealClock clock;
  clock.WaitForInput(10, &line, nullptr);
  EXPECT_TRUE(line.CarrierDropped());
}

TEST(SerialLineTest, AMissingDeviceDoesNotOpen) {
  SerialLine line("/dev/does-not-exist-tempora");
  EXPECT_EQ(line.OpenPort(), 0);
  EXPECT_FALSE(line.CarrierDropped());
  line.SendPortText("nothing");
}

}  // namespace
}  // namespace tempora
