// The sysop's chat: the chat screen with both sides typing, the minutes it
// gives back (by the clock's minutes, across midnight too), F10 inside a
// chat, an over-long chat line, and a chat at a hidden local display.
#include "door/chat.h"

#include <gtest/gtest.h>

#include "sysop_session.h"

namespace tempora::test {
namespace {

// The rest of a chat that the sysop opened: the caller's ENTER at the
// chat's own continue prompt and then at the interrupted one, within the
// second after the sysop's ESC.
void LeaveChatAfter(SysopSession& t, double seconds) {
  t.s.line.TypeAfter(seconds + 0.2, "\r");
  t.s.line.TypeAfter(seconds + 0.4, "\r");
}

TEST(Chat, BothSidesTypeIntoTheSameLinesUntilTheSysopsEsc) {
  SysopSession t;
  t.d().record.ansiActive = -1;
  ScreenSnapshots shots(t.s.console);
  t.s.keyboard.Press(Ext(key::F10));
  t.s.keyboard.PressAfter(1, "h");
  t.s.keyboard.PressAfter(1, "i");
  t.s.keyboard.PressAfter(1, " ");
  t.s.line.TypeAfter(2, "there\r");
  t.s.line.TypeAfter(3, "how are you\r");
  t.s.keyboard.PressAfter(4, "\x1b");
  LeaveChatAfter(t, 4);
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));

  const Screen* chat = shots.FirstWith("Sysop CHAT ended");
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->text_dump(1, 8),
            "Sysop CHAT active at 12:00\n"
            "\n"
            "hi there\n"
            "how are you\n"
            "\n"
            "\n"
            "Sysop CHAT ended at 12:00\n"
            "\n");
  EXPECT_EQ(chat->at(1, 1).attr, 0x0F);
  EXPECT_EQ(chat->at(3, 1).attr, 0x0A) << "the sysop's keys in light green";
  EXPECT_EQ(chat->at(3, 4).attr, 0x0A) << "the caller's too";
  // The caller sees the sysop's keys echoed among his own.
  const std::string sent = t.SentAfterStart();
  EXPECT_TRUE(Contains(sent, "Sysop CHAT active at 12:00")) << sent;
  EXPECT_LT(sent.find("h"), sent.find("there"));
  EXPECT_TRUE(Contains(sent, "Sysop CHAT ended at 12:00"));
  EXPECT_EQ(t.d().framework.chatActive, 0);
  EXPECT_EQ(t.s.line.Pending(), 0u);
  EXPECT_EQ(t.d().record.sysopTimeAdjust, 0);
}

TEST(Chat, GivesBackTheClockMinutesItLasted) {
  struct Case {
    const char* name;
    int hour, minute, second;
    double seconds;  // until the sysop's ESC
    int credit;
    const char* started;
    const char* ended;
  };
  const Case cases[] = {
      {"10:58 to 11:03 credits five", 10, 58, 30, 280, 5, "10:58", "11:03"},
      {"within one clock minute credits nothing", 10, 58, 1, 58, 0, "10:58", "10:58"},
      {"two seconds across a minute boundary credit one", 10, 58, 59, 2, 1, "10:58", "10:59"},
      {"across midnight credits its real minutes", 23, 58, 30, 220, 4, "23:58", "00:02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SysopSession t(c.hour * 3600 + c.minute * 60 + c.second);
    t.s.keyboard.Press(Ext(key::F10));
    // The caller keeps typing, so the chat never sits idle long.
    for (double at = 20; at < c.seconds; at += 20) t.s.line.TypeAfter(at, ".");
    t.s.keyboard.PressAfter(c.seconds, "\x1b");
    LeaveChatAfter(t, c.seconds);
    EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));

    const std::string sent = t.SentAfterStart();
    EXPECT_TRUE(Contains(sent, std::string("Sysop CHAT active at ") + c.started)) << sent;
    EXPECT_TRUE(Contains(sent, std::string("Sysop CHAT ended at ") + c.ended));
    EXPECT_EQ(t.d().record.sysopTimeAdjust, -c.credit);
    // The door started with the chat: the minutes in it all came back.
    EXPECT_EQ(t.d().record.minutesLeft, 45);
  }
}

TEST(Chat, MinutesWrapAroundMidnight) {
  EXPECT_EQ(ChatMinutes(1439, 0), 1);
  EXPECT_EQ(ChatMinutes(0, 1439), 1439);
  EXPECT_EQ(ChatMinutes(600, 600), 0);
}

TEST(Chat, F10InsideAChatIsIgnored) {
  SysopSession t;
  t.s.keyboard.Press(Ext(key::F10));
  t.s.keyboard.PressAfter(1, Ext(key::F10));
  t.s.line.TypeAfter(2, "still one chat\r");
  t.s.keyboard.PressAfter(3, "\x1b");
  LeaveChatAfter(t, 3);
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));
  const std::string sent = t.SentAfterStart();
  EXPECT_EQ(Count(sent, "Sysop CHAT active"), 1) << sent;
  EXPECT_EQ(Count(sent, "Sysop CHAT ended"), 1);
  EXPECT_EQ(t.d().framework.chatActive, 0);
  EXPECT_EQ(t.s.line.Pending(), 0u);
}

TEST(Chat, OtherSysopKeysStillWorkInsideAChat) {
  SysopSession t;
  t.s.keyboard.Press(Ext(key::F10));
  t.s.keyboard.PressAfter(1, Ext(key::Up));
  t.s.keyboard.PressAfter(1, Ext(key::Right));
  t.s.keyboard.PressAfter(2, "\x1b");
  LeaveChatAfter(t, 2);
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_EQ(t.d().record.sysopTimeAdjust, -5);
  EXPECT_EQ(t.d().record.securityLevel, 111);
}

TEST(Chat, ALineNeedingMoreThanTwentyWrapsIsRefusedWithABellAndEscStillEndsTheChat) {
  SysopSession t;
  t.s.keyboard.Press(Ext(key::F10));
  std::string typed;
  while (typed.size() < 2000) typed += "abc ";
  t.s.line.TypeAfter(1, typed);
  t.s.keyboard.PressAfter(60, "\x1b");
  LeaveChatAfter(t, 60);
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));

  const std::string sent = t.SentAfterStart();
  const std::size_t start = sent.find("Sysop CHAT active");
  const std::size_t end = sent.find("Sysop CHAT ended");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string chat = sent.substr(start, end - start);
  // 20 wrapped lines and the line being typed: about 21 * 80 characters
  // taken, every later one refused with a bell.
  const int bells = Count(chat, "\a");
  EXPECT_GT(bells, 2000 - 21 * 80);
  EXPECT_LT(bells, 2000 - 20 * 76);
  EXPECT_EQ(t.d().framework.chatActive, 0);
  EXPECT_EQ(t.s.line.Pending(), 0u);
  EXPECT_EQ(t.d().record.sysopTimeAdjust, -1);
}

TEST(Chat, AtAHiddenLocalDisplayTheChatIsShownAndTheDisplayIsOffAgainAfter) {
  SysopSession t;
  ScreenSnapshots shots(t.s.console);
  t.s.keyboard.Press(Ext(key::F9));
  t.s.keyboard.PressAfter(1, Ext(key::F10));
  t.s.line.TypeAfter(2, "hello\r");
  t.s.keyboard.PressAfter(3, "\x1b");
  LeaveChatAfter(t, 3);
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));

  const Screen* chat = shots.FirstWith("Sysop CHAT ended");
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->text_dump(1, 3), "Sysop CHAT active at 12:00\n\nhello\n");
  EXPECT_EQ(t.d().record.localDisplay, 0);
  EXPECT_EQ(t.s.ScreenText(), std::string(25, '\n')) << "a cleared local screen";
  EXPECT_TRUE(Contains(t.SentAfterStart(), "hello"));
}

}  // namespace
}  // namespace tempora::test
