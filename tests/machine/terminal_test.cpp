// The sysop's terminal on a pty: what the ncurses view draws, read back
// through pyte, is exactly the console's cells; keys typed on the pty come
// out as PC key codes.
#include "machine/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "machine/console.h"
#include "machine/real_clock.h"
#include "machine/terminal_keyboard.h"
#include "pty_drain.h"
#include "pyte_support.h"

namespace tempora::test {
namespace {

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    SetSize(25, 80);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    setenv("TERM", "xterm", 1);
    std::string error;
    terminal_ = Terminal::Open(ptsname(master_), &error);
    ASSERT_NE(terminal_, nullptr) << error;
  }
  void TearDown() override {
    terminal_.reset();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  // A new terminal on the same pty, for another terminal type.
  void Reopen(const char* term) {
    terminal_.reset();
    Drain();
    setenv("TERM", term, 1);
    std::string error;
    terminal_ = Terminal::Open(ptsname(master_), &error);
    ASSERT_NE(terminal_, nullptr) << error;
  }
  void SetSize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Waits (20 s at most) until exactly `bytes` typed bytes wait on the
  // terminal's side to be read; false if they never do.
  bool InputQueued(int bytes) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      int queued = -1;
      if (ioctl(slave_, FIONREAD, &queued) == 0 && queued == bytes) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Everything the view wrote so far.
  std::string Drain() { return DrainPty(master_); }
  std::vector<std::string> ThroughPyte(const std::string& written) {
    const std::string file =
        ::testing::TempDir() + "tempora-view-" + std::to_string(getpid()) + ".out";
    std::ofstream(file, std::ios::binary) << written;
    int status = 0;
    std::vector<std::string> rows = PyteRows("--terminal " + file, &status);
    EXPECT_EQ(status, 0);
    return rows;
  }

  int master_ = -1, slave_ = -1;
  termios before_{};  // the pty's modes before the terminal took it
  std::unique_ptr<Terminal> terminal_;
};

// An 8-colour terminal (bright as bold) and a 16-colour one (bright colours).
// Colours are compared on the first only: pyte takes the bright colours
// (SGR 90-97) to switch bold on for good, which a real terminal does not.
TEST_F(TerminalTest, TheViewDrawsOnlyCells) {
  if (!PyteAvailable()) GTEST_SKIP() << "python3-pyte is not installed";
  std::ifstream in(kMachineData + "harbour.ans", std::ios::binary);
  const std::string ansi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string term : {"xterm", "xterm-256color"}) {
    SCOPED_TRACE(term);
    const bool compareColours = term == "xterm";
    Reopen(term.c_str());
    Console console;
    console.SetWindow(1, 23);
    console.SetView(&terminal_->View());
    console.Write(ansi);
    // Bytes that a terminal would act on, put straight into cells: they must
    // show as glyphs and do nothing.
    console.PutRun(24, 1,
                   "\x1b[2J\x1b[31m\x07\x0d\x0a\x08\x1b]0;title\x07\x9b"
                   "1m",
                   0x1F);
    console.PutRun(25, 1, std::string("\0\xff end", 6), 0x70);
    console.PutCell(25, 80, 'Z', 0x4E);  // the last cell, which can scroll a careless terminal
    const std::vector<std::string> pyte = ThroughPyte(Drain());
    ASSERT_EQ(pyte.size(), 2u * kScreenRows);
    for (int row = 1; row <= kScreenRows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(pyte[2 * (row - 1)], RowText(console.Cells(), row));
      if (compareColours) {
        EXPECT_EQ(pyte[2 * (row - 1) + 1], RowAttributes(console.Cells(), row));
      }
    }
    EXPECT_NE(pyte[46].find("←[2J"), std::string::npos);
    console.SetView(nullptr);
  }
}

TEST_F(TerminalTest, OnlyChangedCellsAreSentAgain) {
  Console console;
  console.SetView(&terminal_->View());
  console.Write(std::string(80 * 20, '#'));
  const std::size_t full = Drain().size();
  console.PutCell(10, 10, 'X', 0x07);
  const std::size_t one = Drain().size();
  EXPECT_GT(full, 1600u);
  EXPECT_LT(one, 40u);
  console.Flush();  // nothing changed: nothing sent
  EXPECT_EQ(Drain().size(), 0u);
}

TEST_F(TerminalTest, ASmallTerminalGetsANoticeAndAResizeRedraws) {
  if (!PyteAvailable()) GTEST_SKIP() << "python3-pyte is not installed";
  struct Case {
    int rows, cols;
    const char* size;
  };
  for (const Case& c : {Case{20, 60, "60x20"}, Case{25, 79, "79x25"}, Case{23, 80, "80x23"}}) {
    SCOPED_TRACE(c.size);
    Console console;
    console.SetView(&terminal_->View());
    Drain();
    SetSize(c.rows, c.cols);
    kill(getpid(), SIGWINCH);
    terminal_->Keys().ReadKey();  // the resize is taken before a read
    console.Write("hidden while too small");
    std::string small = Drain();
    EXPECT_NE(small.find("at least 80x24; this one is " + std::string(c.size)), std::string::npos);
    EXPECT_EQ(small.find("hidden"), std::string::npos);
    SetSize(25, 80);
    kill(getpid(), SIGWINCH);
    terminal_->Keys().ReadKey();
    const std::vector<std::string> pyte = ThroughPyte(small + Drain());
    ASSERT_EQ(pyte.size(), 2u * kScreenRows);
    EXPECT_EQ(pyte[0], "hidden while too small");
    console.SetView(nullptr);
  }
}

// On 24 rows the text rows stay as they are and the last row shows the
// caller's side of status row 24 with the time left and clock of row 25.
TEST_F(TerminalTest, A24RowTerminalFoldsTheStatusRowsIntoOne) {
  if (!PyteAvailable()) GTEST_SKIP() << "python3-pyte is not installed";
  SetSize(24, 80);
  kill(getpid(), SIGWINCH);
  terminal_->Keys().ReadKey();
  Console console;
  console.SetView(&terminal_->View());
  console.PutRun(1, 1, "top row", 0x07);
  console.PutRun(23, 1, "last text row", 0x0E);
  console.PutRun(24, 1, std::string(80, ' '), 0x70);
  console.PutRun(25, 1, std::string(80, ' '), 0x70);
  console.PutRun(24, 1, "1 (2400) JOHN SMITH", 0x70);
  console.PutRun(24, 33, "Tempora 1.0", 0x70);
  console.PutRun(24, 72, "35 14:05", 0x70);
  console.PutRun(25, 1, "G (12-20-26)  Sec(0)=10", 0x70);
  console.PutRun(25, 60, "HOME=Help", 0x70);
  console.PutRun(25, 72, "58 14:40", 0x70);
  console.SetCursor(23, 14);
  const std::vector<std::string> pyte = ThroughPyte(Drain());
  ASSERT_EQ(pyte.size(), 2u * kScreenRows);
  EXPECT_EQ(pyte[0], "top row");
  EXPECT_EQ(pyte[2 * 22], "last text row");
  EXPECT_EQ(pyte[2 * 23],
            "1 (2400) JOHN SMITH             Tempora 1.0                            58 14:40");
  EXPECT_EQ(pyte[2 * 24], "");  // the terminal has no 25th row
  // A change in row 25's right-hand side reaches the folded row; one in its
  // left-hand side is not drawn at all.
  console.PutRun(25, 71, " 42", 0x70);
  console.PutRun(25, 1, "A", 0x70);
  const std::string update = Drain();
  EXPECT_NE(update.find("42"), std::string::npos);
  EXPECT_EQ(update.find('A'), std::string::npos);
  console.SetView(nullptr);
}

TEST_F(TerminalTest, TheLastTextRowsStayOnTheTerminalWhenTheViewEnds) {
  Console console;
  console.SetView(&terminal_->View());
  console.PutRun(3, 1, "Thank you for using Tempora   ", 0x0E);
  console.PutRun(5, 1, "Returning you to DOS", 0x0F);
  console.PutRun(7, 1, "\xdb\xb0 box", 0x07);  // CP437 blocks shown as Unicode
  console.PutRun(24, 1, "status row, not text", 0x70);
  console.SetView(nullptr);
  Drain();
  terminal_.reset();
  const std::string after = Drain();
  // The terminal's own modes are back, so each line ends as the tty makes it.
  const std::string expected =
      "Thank you for using Tempora\r\n\r\nReturning you to DOS\r\n\r\n\u2588\u2591 box\r\n";
  ASSERT_GE(after.size(), expected.size());
  EXPECT_EQ(after.substr(after.size() - expected.size()), expected);
  EXPECT_EQ(after.find("status row"), std::string::npos);
}

TEST_F(TerminalTest, ShellSuspendGivesTheModesBackAndResumeRedraws) {
  const termios original = before_;
  // The modes before Open are the pty's defaults: line editing and echo.
  ASSERT_TRUE(original.c_lflag & ICANON);
  Console console;
  console.SetView(&terminal_->View());
  console.Write("kept across the shell");
  Drain();
  termios t{};
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
  terminal_->Suspend();
  Drain();
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
  terminal_->Resume();
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
  EXPECT_NE(Drain().find("kept across the shell"), std::string::npos);
  terminal_.reset();
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_EQ(t.c_lflag, original.c_lflag);
  EXPECT_EQ(t.c_iflag, original.c_iflag);
  EXPECT_EQ(t.c_oflag, original.c_oflag);
}

TEST_F(TerminalTest, AWaitReturnsAtOnceWhileDecodedKeysAreStillBuffered) {
  // Two keys typed in one burst arrive in one read; the second waits in the
  // decoder, not on the descriptor, and must not be held until the next key.
  RealClock clock;
  Keyboard& keys = terminal_->Keys();
  ASSERT_EQ(write(master_, "10", 2), 2);
  clock.WaitForInput(5, nullptr, &keys);
  ASSERT_EQ(keys.ReadKey(), "1");
  EXPECT_TRUE(keys.HasBufferedInput());
  const auto start = std::chrono::steady_clock::now();
  clock.WaitForInput(5, nullptr, &keys);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_EQ(keys.ReadKey(), "0");
}

TEST_F(TerminalTest, KeysArriveAsPcKeyCodes) {
  RealClock clock;
  Keyboard& keys = terminal_->Keys();
  auto type = [&](const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  auto next = [&] {
    for (int i = 0; i < 20; ++i) {
      std::string k = keys.ReadKey();
      if (!k.empty()) return k;
      clock.WaitForInput(0.25, nullptr, &keys);
    }
    return std::string();
  };
  type(
      "a\x7f\r\x1b[20~\x1b"
      "x");
  EXPECT_EQ(next(), "a");
  EXPECT_EQ(next(), "\x08");
  EXPECT_EQ(next(), "\r");
  EXPECT_EQ(next(), key::Extended(key::F9));
  EXPECT_EQ(next(), key::Extended(key::AltX));
  type("\x1b");  // ESC alone: told apart by the escape time
  EXPECT_EQ(next(), "\x1b");
  // A sequence split across two reads stays one key. The rest is written
  // only once the keyboard has read the start, so the two cannot come in one
  // read. A loaded machine can take longer than the usual escape time to
  // hand the rest on (a thread and the pty's kernel worker must both run),
  // so the escape time is long here: the rest is then always waited for.
  auto* terminalKeys = dynamic_cast<TerminalKeyboard*>(&keys);
  ASSERT_NE(terminalKeys, nullptr);
  terminalKeys->SetEscapeTimeMs(20000);
  type("\x1b[");
  ASSERT_TRUE(InputQueued(2));  // the start has reached the terminal
  std::thread rest([&] {
    if (InputQueued(0)) type("A");  // the keyboard has read the start
  });
  EXPECT_EQ(next(), key::Extended(key::Up));
  rest.join();
  terminalKeys->SetEscapeTimeMs(TerminalKeyboard::kEscapeTimeMs);
  EXPECT_EQ(keys.ReadKey(), "");
  close(master_);
  master_ = -1;
  EXPECT_EQ(keys.ReadKey(), "");
  EXPECT_EQ(keys.PollFd(), -1);  // a hung-up terminal no longer wakes the waits
}

}  // namespace
}  // namespace tempora::test
