// The sysop's shell at a framework prompt: what the caller is told, the
// console while the shell runs, the caller's time running on, and a shell
// that fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "sysop_session.h"

namespace tempora::test {
namespace {

TEST(SysopShell, TheCallerWaitsWhileTheSysopIsInTheShell) {
  SysopSession t;
  t.d().record.ansiActive = -1;
  int shells = 0;
  Screen during;
  int windowBottom = 0;
  std::string sentBefore;
  t.d().machine().runShell = [&] {
    ++shells;
    during = t.s.console.Cells();
    windowBottom = t.s.console.WindowBottom();
    sentBefore = t.SentAfterStart();
    t.s.clock.Advance(10 * 60);  // ten minutes in the shell
    return 0;
  };
  t.s.line.Type("ab");
  t.s.keyboard.PressAfter(1, Ext(key::F5));
  t.s.line.TypeAfter(1.5, "\r");  // read at the prompt after the shell
  t.s.line.TypeAfter(1.6, "c\r");
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));

  EXPECT_EQ(shells, 1);
  EXPECT_TRUE(Contains(sentBefore, ESC "[1;31;40mSysop has exited to DOS ...")) << sentBefore;
  EXPECT_EQ(during.text_dump(), std::string(25, '\n'))
      << "the whole console cleared, status rows too";
  EXPECT_EQ(windowBottom, 25);

  const std::string after = t.SentAfterStart().substr(sentBefore.size());
  EXPECT_TRUE(Contains(after, "I'm back. Thanks for waiting!")) << after;
  EXPECT_TRUE(Contains(after, ESC "[1;36;40mI'm back")) << "light cyan";
  // Ten minutes of the caller's time went by in the shell, and none of it
  // counted as the caller's inactivity.
  EXPECT_EQ(t.d().record.minutesLeft, 35);
  EXPECT_EQ(t.d().record.sysopTimeAdjust, 0);
  EXPECT_FALSE(t.s.ended());
  EXPECT_EQ(t.d().lastInput, "abc") << "the interrupted input goes on";
  EXPECT_EQ(t.s.line.Pending(), 0u);
  EXPECT_EQ(t.Row(25).substr(70, 3), " 35");
}

TEST(SysopShell, AShellThatFailsBringsTheSysopBackAllTheSame) {
  const int statuses[] = {127 << 8, 1 << 8, SIGKILL, -1};
  for (int status : statuses) {
    SCOPED_TRACE(status);
    SysopSession t;
    t.d().machine().runShell = [status] { return status; };
    t.s.keyboard.Press(Ext(key::F5));
    t.s.line.TypeAfter(1, "\r");
    t.s.line.TypeAfter(2, "\r");
    EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));
    EXPECT_TRUE(Contains(t.SentAfterStart(), "I'm back. Thanks for waiting!"));
    EXPECT_EQ(t.s.line.Pending(), 0u);
  }
}

TEST(SysopShell, AShellFromInsideAChatReturnsToTheChat) {
  SysopSession t;
  int shells = 0;
  t.d().machine().runShell = [&] { return ++shells, 0; };
  ScreenSnapshots shots(t.s.console);
  t.s.keyboard.Press(Ext(key::F10));
  t.s.line.TypeAfter(1, "before\r");
  t.s.keyboard.PressAfter(2, Ext(key::F5));
  t.s.line.TypeAfter(3, "\r");  // the shell's continue prompt
  t.s.line.TypeAfter(4, "after\r");
  t.s.keyboard.PressAfter(5, "\x1b");
  t.s.line.TypeAfter(6, "\r");
  t.s.line.TypeAfter(7, "\r");
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_EQ(shells, 1);
  const Screen* chat = shots.FirstWith("Sysop CHAT ended");
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->text_dump(1, 7),
            "Sysop CHAT active at 12:00\n\nbefore\nafter\n\n\nSysop CHAT ended at 12:00\n");
  EXPECT_EQ(t.d().framework.chatActive, 0);
  EXPECT_EQ(t.s.line.Pending(), 0u);
}

}  // namespace
}  // namespace tempora::test
