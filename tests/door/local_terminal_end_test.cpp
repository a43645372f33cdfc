// A LOCAL session on a real terminal, the built door on a pty: in every
// terminal of 80x24 or more, and in a smaller one too, the session runs, and
// when it ends the console's last text rows stay on the terminal as plain
// text after the door's own screen has gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness/pty_door.h"
#include "harness/session.h"

namespace tempora::test {
namespace {

TEST(LocalTerminalEnd, TheLastScreenStaysAsPlainTextInEverySize) {
  const std::string binary = DoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  setenv("TERM", "xterm", 1);
  struct Case {
    int rows, cols;
    bool shown;  // the console fits (else a notice stands in for it)
  };
  for (const Case& c : {Case{25, 80, true}, Case{24, 80, true}, Case{24, 79, false}}) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    TempDir dir;
    CopyDataFiles(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans", "main.bbs"});
    const long startMinute = WallClockMinute();
    DoorOnPty door(dir.path(), binary, {"LOCAL"}, c.rows, c.cols);
    ASSERT_TRUE(door.started());
    const char* ready = c.shown ? "Enter Option:" : "this one is 79x24";
    ASSERT_TRUE(door.ReadUntil(ready, 0, 10)) << door.output();
    // A too small terminal shows nothing more to wait for, and the menu
    // picture's display discards keys typed while it runs: type "q" until the
    // menu takes it.
    int status = -1;
    for (int tries = 0; tries < 100 && status == -1; ++tries) {
      ASSERT_TRUE(door.Write("q"));
      status = door.WaitExit(0.1);
    }
    EXPECT_EQ(status, 0);
    // What follows the last return from the alternate screen is the
    // printout: the menu's last rows and the goodbye, with no escape left.
    const std::string& out = door.output();
    const std::size_t back = out.rfind("\x1b[?1049l");
    ASSERT_NE(back, std::string::npos);
    // 999 minutes, less the one used when the clock turned a minute.
    const std::string printout = "-----Enter Option: q\r\nReturning you to DOS\r\n";
    std::size_t text = out.find("Time-Rem: 999" + printout, back);
    if (text == std::string::npos && WallClockMinute() != startMinute) {
      text = out.find("Time-Rem: 998" + printout, back);
    }
    ASSERT_NE(text, std::string::npos) << out.substr(back);
    EXPECT_EQ(out.find('\x1b', text), std::string::npos) << out.substr(text);
    EXPECT_NE(out.find("\u2554\u2550\u2550", back), std::string::npos);  // the menu's box, as UTF-8
  }
}

}  // namespace
}  // namespace tempora::test
