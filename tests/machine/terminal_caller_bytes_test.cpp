// A caller's bytes on the sysop's terminal. Whatever reaches the console
// from the caller's side (the echo of typed keys, a name from the drop file,
// a display file) is interpreted by the console's own driver and changes
// only the emulated cells; the real terminal on the pty receives the cells
// and nothing that would act on it: no title, reset, mode, query or
// report sequence of the caller's goes through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/terminal.h"
#include "pty_drain.h"
#include "pyte_support.h"

namespace tempora::test {
namespace {

#define ESC "\x1b"

// Everything the view has written so far.
std::string Drain(int master) { return DrainPty(master); }

struct Hostile {
  const char* name;
  std::string bytes;   // what the caller sends
  std::string effect;  // the sequence a terminal would act on
};

// Sequences that would change a real terminal, answer on its input (keys
// typed for the sysop) or reach outside the screen.
const std::vector<Hostile>& HostileSequences() {
  static const std::vector<Hostile> table = {
      {"window title",
       ESC "]0;owned"
           "\x07",
       ESC "]0;"},
      {"title ended by ST", ESC "]2;owned" ESC "\\", ESC "]2;"},
      {"full reset", ESC "c", ESC "c"},
      {"device status report", ESC "[6n", ESC "[6n"},
      {"device attributes", ESC "[c", ESC "[c"},
      {"title report", ESC "[21t", ESC "[21t"},
      {"window resize", ESC "[8;5;5t", ESC "[8;5;5t"},
      {"mouse reporting", ESC "[?1000h", ESC "[?1000h"},
      {"bracketed paste", ESC "[?2004h", ESC "[?2004h"},
      {"device control string", ESC "P$q\"p" ESC "\\", ESC "P"},
      {"line-drawing charset", ESC "(0", ESC "(0"},
      {"application keypad", ESC "=", ESC "="},
      {"eight-bit CSI",
       "\x9b"
       "2J",
       "\x9b"
       "2J"},
  };
  return table;
}

TEST(TerminalCallerBytesTest, CallersSequencesChangeOnlyTheEmulatedCells) {
  if (!PyteAvailable()) GTEST_SKIP() << "python3-pyte is not installed";
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  winsize ws{};
  ws.ws_row = kScreenRows;
  ws.ws_col = kScreenCols;
  ioctl(master, TIOCSWINSZ, &ws);
  setenv("TERM", "xterm", 1);
  std::string error;
  std::unique_ptr<Terminal> terminal = Terminal::Open(ptsname(master), &error);
  ASSERT_NE(terminal, nullptr) << error;

  Console console;
  console.SetWindow(1, 23);
  console.SetView(&terminal->View());
  console.Write("Enter Amount to Deposit: ");
  const std::string setUp = Drain(master);

  std::string all = setUp;
  for (const Hostile& h : HostileSequences()) {
    SCOPED_TRACE(h.name);
    // The echo of what the caller typed, and the same inside the cursor and
    // colour sequences the door itself sends around an echo.
    console.Write(h.bytes);
    console.Write(ESC "[18;26H" ESC "[1;37m" + h.bytes + ESC "[0m\r\n");
    const std::string drawn = Drain(master);
    EXPECT_EQ(drawn.find(h.effect), std::string::npos);
    all += drawn;
  }
  // Sequences the console's driver does act on: they move and colour the
  // emulated cells, and the terminal shows the cells that result.
  console.Write(ESC "[2J" ESC "[10;70H" ESC "[5;44;33mcell text" ESC "[s" ESC "[1;1H" ESC "[K" ESC
                    "[u!");
  all += Drain(master);

  const std::string file =
      ::testing::TempDir() + "tempora-caller-bytes-" + std::to_string(getpid()) + ".out";
  std::ofstream(file, std::ios::binary) << all;
  int status = 0;
  const std::vector<std::string> pyte = PyteRows("--terminal " + file, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(pyte.size(), 2u * kScreenRows);
  for (int row = 1; row <= kScreenRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(pyte[2 * (row - 1)], RowText(console.Cells(), row));
    EXPECT_EQ(pyte[2 * (row - 1) + 1], RowAttributes(console.Cells(), row));
  }
  EXPECT_NE(RowText(console.Cells(), 10).find("cell text!"), std::string::npos);

  console.SetView(nullptr);
  terminal.reset();
  close(master);
  close(slave);
}

}  // namespace
}  // namespace tempora::test
