// The caller's line never acts as the sysop's keyboard: every sequence a
// terminal sends for the sysop's keys, and the PC's own two-byte key codes,
// are ordinary caller input, at a prompt and inside a chat.
#include <gtest/gtest.h>

#include "sysop_session.h"

namespace tempora::test {
namespace {

struct Sequence {
  const char* name;
  std::string bytes;
};

std::string Nul(unsigned char scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// What terminals send for F3-F10, the arrows, Home and Alt-X / Alt-N
// (xterm, VT220, rxvt, the Linux console, SCO, meta-sets-bit-8 and
// ESC-prefix Alt), and the PC's NUL + scan code for each key of the table.
const std::vector<Sequence>& CallerSequences() {
  static const std::vector<Sequence> sequences = {
      {"F3", ESC "OR"},
      {"F3 vt220", ESC "[13~"},
      {"F3 linux", ESC "[[C"},
      {"F4", ESC "OS"},
      {"F4 vt220", ESC "[14~"},
      {"F5", ESC "[15~"},
      {"F5 linux", ESC "[[E"},
      {"F5 sco", ESC "[Q"},
      {"F7", ESC "[18~"},
      {"F8", ESC "[19~"},
      {"F9", ESC "[20~"},
      {"F10", ESC "[21~"},
      {"up", ESC "[A"},
      {"down", ESC "[B"},
      {"right", ESC "[C"},
      {"left", ESC "[D"},
      {"up app", ESC "OA"},
      {"down app", ESC "OB"},
      {"right app", ESC "OC"},
      {"left app", ESC "OD"},
      {"home", ESC "[H"},
      {"home vt220", ESC "[1~"},
      {"home rxvt", ESC "[7~"},
      {"home app", ESC "OH"},
      {"alt-x", ESC "x"},
      {"alt-X", ESC "X"},
      {"alt-n", ESC "n"},
      {"alt-x meta", "\xf8"},
      {"alt-n meta", "\xee"},
      {"lone ESC", ESC},
      {"NUL F3", Nul(key::F3)},
      {"NUL F4", Nul(key::F4)},
      {"NUL F5", Nul(key::F5)},
      {"NUL F7", Nul(key::F7)},
      {"NUL F8", Nul(key::F8)},
      {"NUL F9", Nul(key::F9)},
      {"NUL F10", Nul(key::F10)},
      {"NUL up", Nul(key::Up)},
      {"NUL down", Nul(key::Down)},
      {"NUL left", Nul(key::Left)},
      {"NUL right", Nul(key::Right)},
      {"NUL home", Nul(key::Home)},
      {"NUL alt-x", Nul(key::AltX)},
      {"NUL alt-n", Nul(key::AltN)},
  };
  return sequences;
}

struct Watched {
  std::int16_t timeAdjust;
  std::int32_t level;
  Flag printer, page, alarm, localDisplay;
  std::string sysopFlag;
  int helpShown;
  bool operator==(const Watched&) const = default;
};

Watched Watch(Door& d) {
  return {d.record.sysopTimeAdjust, d.record.securityLevel, d.record.printerOn,
          d.record.pageBell,        d.record.callerAlarm,   d.record.localDisplay,
          d.record.pcbSysopFlag,    d.display.helpShown};
}

// A PCBoard kind, so that ALT-X and ALT-N would have a field to change.
void MakePcboard(Door& d) {
  d.record.dropFileKind = DropFileKind::PcboardSys;
  d.record.pcbSysopFlag = " ";
}

TEST(CallerKeys, NoSequenceFromTheCallerActsAsASysopKey) {
  for (const Sequence& seq : CallerSequences()) {
    SCOPED_TRACE(seq.name);
    SysopSession t;
    MakePcboard(t.d());
    int shells = 0;
    t.d().machine().runShell = [&] { return ++shells, 0; };
    const Watched before = Watch(t.d());
    const Screen screen = t.s.console.Cells();

    // Twice: a second ESC or NUL right behind the first changes nothing either.
    t.s.line.Type(seq.bytes + seq.bytes);
    t.s.line.TypeAfter(1, "\r");
    EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); })) << "the door must not end";
    EXPECT_EQ(shells, 0);
    EXPECT_TRUE(Watch(t.d()) == before);
    EXPECT_EQ(t.d().framework.chatActive, 0);
    EXPECT_EQ(t.s.line.Pending(), 0u) << "the caller's ENTER still ended the prompt";
    EXPECT_FALSE(Contains(t.SentAfterStart(), "Sysop"));
    EXPECT_EQ(t.s.console.Cells().text_dump(24, 25), screen.text_dump(24, 25));
  }
}

TEST(CallerKeys, InsideAChatTheCallersSequencesAreChatTextAndOnlyTheSysopsEscEndsIt) {
  std::string all;
  for (const Sequence& seq : CallerSequences()) all += seq.bytes;
  SysopSession t;
  MakePcboard(t.d());
  int shells = 0;
  t.d().machine().runShell = [&] { return ++shells, 0; };
  t.s.keyboard.Press(Ext(key::F10));
  t.s.line.TypeAfter(1, all + "\r");
  t.s.line.TypeAfter(2, "still chatting\r");
  t.s.keyboard.PressAfter(3, "\x1b");
  t.s.line.TypeAfter(3.2, "\r");
  t.s.line.TypeAfter(3.4, "\r");
  const Watched before = Watch(t.d());
  ScreenSnapshots shots(t.s.console);
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));

  const Screen* chat = shots.FirstWith("Sysop CHAT ended");
  ASSERT_NE(chat, nullptr);
  EXPECT_TRUE(Contains(chat->text_dump(3, 12), "still chatting")) << chat->text_dump();
  const std::string sent = t.SentAfterStart();
  EXPECT_EQ(Count(sent, "Sysop CHAT active"), 1);
  EXPECT_EQ(Count(sent, "Sysop CHAT ended"), 1);
  EXPECT_EQ(shells, 0);
  EXPECT_TRUE(Watch(t.d()) == before);
  EXPECT_EQ(t.s.line.Pending(), 0u);
}

}  // namespace
}  // namespace tempora::test
