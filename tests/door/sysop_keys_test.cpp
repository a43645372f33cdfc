// The sysop's keys at a framework prompt: each row of the key table, the
// keys that have no row, the end of the door, and the local display.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "machine/fault.h"
#include "sysop_session.h"

namespace tempora::test {
namespace {

// A piece of the local screen: `text` from row `row`, column `col` (1-based).
struct Picture {
  int row;
  int col;
  std::string text;
};

// The defaults are the state of an untouched sample session, so a case names just the fields its
// keys change and the comparison still covers the others. The flags use -1 for on and 0 for off.
struct Fields {
  std::int16_t timeAdjust = 0;
  std::int32_t level = 110;  // the sample DOOR.SYS
  Flag printer = 0;
  Flag page = 0;
  Flag alarm = 0;
  int helpShown = 0;
  bool operator==(const Fields&) const = default;
};

// Lets a failed EXPECT_EQ print the values by name. It has to stay in the namespace of Fields,
// where the test library's lookup finds it.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << "time " << f.timeAdjust << " level " << f.level << " print " << f.printer
             << " page " << f.page << " alarm " << f.alarm << " help " << f.helpShown;
}

// The values are matched by position, so their order must follow the declaration of Fields;
// swapping two of the flags would still compile.
Fields FieldsOf(Door& d) {
  return {d.record.sysopTimeAdjust, d.record.securityLevel, d.record.printerOn,
          d.record.pageBell,        d.record.callerAlarm,   d.display.helpShown};
}

// The PCBoard keys act on the record's kind; the sample session is made one.
void Pcboard(Door& d, const char* flag) {
  d.record.dropFileKind = DropFileKind::PcboardSys;
  d.record.pcbSysopFlag = flag;
  // The kind and flag were changed behind the display's back. Redrawing now puts the sysop rows in
  // their new form before the test notes how they looked.
  d.display.UpdateTime();
  d.display.RefreshStatus();
}

// Each case runs its keys at a prompt in a fresh session, then checks the record's fields, the
// PCBoard flag and the sysop rows on the local screen.
TEST(SysopKeys, EachRowOfTheTable) {
  const std::string helpKeys =
      "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat";
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    // Runs on the started session before the keys and before the rows are noted. An empty function
    // means the sample session is used as it is.
    std::function<void(Door&)> setup;
    Fields expected;
    const char* sysopFlag;  // the PCBoard flag afterwards; null: unchanged
    // Where the key shows; without one, rows 24 and 25 must stay as they were.
    std::optional<Picture> shown;
  };
  // timeAdjust counts minutes taken away, so its sign is opposite to the caller's gain. From 45
  // minutes, up, up and down give -5 - 5 + 5 = -5 and the row shows 50; a single down gives 5 and
  // shows 40. In the level case, 1 less two steps is -1, with no stop at zero.
  const Case cases[] = {
      {"up twice and down once: the caller gains 5 minutes",
       {Ext(key::Up), Ext(key::Up), Ext(key::Down)},
       {},
       {.timeAdjust = -5},
       nullptr,
       Picture{25, 71, " 50"}},
      {"down: the caller loses 5 minutes",
       {Ext(key::Down)},
       {},
       {.timeAdjust = 5},
       nullptr,
       Picture{25, 71, " 40"}},
      {"right: the level goes up",
       {Ext(key::Right)},
       {},
       {.level = 111},
       nullptr,
       Picture{25, 15, "Sec(0)=111"}},
      {"left: the level goes down, below zero too",
       {Ext(key::Left), Ext(key::Left)},
       [](Door& d) { d.record.securityLevel = 1; },
       {.level = -1},
       nullptr,
       Picture{25, 15, "Sec(0)=-1"}},
      {"home shows the help line",
       {Ext(key::Home)},
       {},
       {.helpShown = 1},
       nullptr,
       Picture{25, 1, helpKeys}},
      {"home twice goes back to the status line",
       {Ext(key::Home), Ext(key::Home)},
       {},
       {},
       nullptr,
       Picture{25, 60, "HOME=Help"}},
      {"F3 turns the printer on, shown in the help line",
       {Ext(key::F3)},
       {},
       {.printer = -1, .helpShown = 1},
       nullptr,
       Picture{25, 3, "F3=Print[Y]"}},
      {"F3 twice turns it off again, the help line still shown",
       {Ext(key::F3), Ext(key::F3)},
       {},
       {.helpShown = 1},
       nullptr,
       Picture{25, 3, "F3=Print[N]"}},
      {"F3 reads a flag of 1 as off",
       {Ext(key::F3)},
       [](Door& d) { d.record.printerOn = 1; },
       {.printer = -1, .helpShown = 1},
       nullptr,
       Picture{25, 3, "F3=Print[Y]"}},
      {"F3 with the help line up redraws it instead of hiding it",
       {Ext(key::Home), Ext(key::F3)},
       {},
       {.printer = -1, .helpShown = 1},
       nullptr,
       Picture{25, 3, "F3=Print[Y]"}},
      {"F4 turns the page bell on",
       {Ext(key::F4)},
       {},
       {.page = -1, .helpShown = 1},
       nullptr,
       Picture{25, 16, "F4=Page[Y]"}},
      {"F7 turns the caller alarm on",
       {Ext(key::F7)},
       {},
       {.alarm = -1, .helpShown = 1},
       nullptr,
       Picture{25, 38, "F7=Alarm[Y]"}},
      {"ALT-X sets the PCBoard flag",
       {Ext(key::AltX)},
       [](Door& d) { Pcboard(d, " "); },
       {},
       "X",
       Picture{24, 74, "X"}},
      {"ALT-X twice clears it",
       {Ext(key::AltX), Ext(key::AltX)},
       [](Door& d) { Pcboard(d, " "); },
       {},
       " ",
       Picture{24, 74, " 1"}},
      {"ALT-N sets N",
       {Ext(key::AltN)},
       [](Door& d) { Pcboard(d, " "); },
       {},
       "N",
       Picture{24, 74, "N"}},
      {"ALT-X over N gives X",
       {Ext(key::AltX)},
       [](Door& d) { Pcboard(d, "N"); },
       {},
       "X",
       Picture{24, 74, "X"}},
      {"ALT-N with DOOR.SYS changes no field but redraws the status line",
       {Ext(key::AltN)},
       [](Door& d) { d.machine().console.PutRun(24, 1, "scribbled", 0x07); },
       {},
       nullptr,
       Picture{24, 1, "1 (38400E) Ada Quill"}},
      {"ESC outside a chat does nothing", {"\x1b"}, {}, {}, nullptr, std::nullopt},
      {"letters whose codes are scan codes do nothing",
       {"H", "P", "M", "K", "G", "=", ">", "?", "A", "B", "C", "D", "-", "1"},
       {},
       {},
       nullptr,
       std::nullopt},
      {"extended keys without a row do nothing",
       {Ext(key::F6), Ext(0x3B), Ext(0x3C), Ext(0x49), Ext(0x4F), Ext(0x2E)},
       {},
       {},
       nullptr,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session per case, so that toggles and levels start from the same values and no case
    // depends on the order of the table.
    SysopSession t;
    if (c.setup) c.setup(t.d());
    const Fields& expected = c.expected;
    // Copied before the keys are pressed. Read afterwards, the "unchanged" cases would compare the
    // flag with itself.
    const std::string sysopFlag = c.sysopFlag != nullptr ? c.sysopFlag : t.d().record.pcbSysopFlag;
    const std::string row24 = t.Row(24);
    const std::string row25 = t.Row(25);

    // False: none of the keys in this table ends the door. F8, which does, has its own test.
    EXPECT_FALSE(t.KeysAtPrompt(c.keys));
    EXPECT_EQ(FieldsOf(t.d()), expected);
    EXPECT_EQ(t.d().record.pcbSysopFlag, sysopFlag);
    EXPECT_EQ(t.d().framework.chatActive, 0);
    EXPECT_EQ(t.d().record.localDisplay, -1);
    if (c.shown) {
      // The padding makes the string at least 80 long, so substr cannot start past its end and
      // blanks expected at the right edge compare equal even if the row text was cut short. Column
      // 71 becomes index 70.
      const std::string row = t.Row(c.shown->row) + std::string(80, ' ');
      EXPECT_EQ(row.substr(static_cast<std::size_t>(c.shown->col - 1), c.shown->text.size()),
                c.shown->text)
          << row;
    } else {
      // Keys without a row must not even cause a redraw that alters the sysop rows.
      EXPECT_EQ(t.Row(24), row24);
      EXPECT_EQ(t.Row(25), row25);
    }
    EXPECT_FALSE(Contains(t.s.Sent(), "Sysop")) << "nothing of the sysop's reaches the caller";
  }
}

// The help line calls this key Dump; what it does is end the session through the goodbye and close
// the line, with no entry in the error log.
TEST(SysopKeys, F8EndsTheDoorWithTheGoodbye) {
  SysopSession t;
  // Comes a second after F8 is waiting. If the key did not end the door, this ENTER would finish
  // the prompt, Run would return false and nothing would stay pending.
  t.s.line.TypeAfter(1, "\r");
  t.s.keyboard.Press(Ext(key::F8));
  EXPECT_TRUE(t.s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_TRUE(Contains(t.SentAfterStart(), "Thank you for using")) << t.SentAfterStart();
  EXPECT_FALSE(t.s.line.IsOpen());
  EXPECT_EQ(t.s.line.Pending(), 1u) << "the caller's ENTER was never read";
  EXPECT_TRUE(t.s.ErrorLog().empty());
}

TEST(SysopKeys, AnAdjustmentBeyondSixteenBitsIsAnOverflow) {
  SysopSession t;
  // Down adds 5, and 32765 + 5 = 32770 is above 32767, the largest 16-bit value.
  t.d().record.sysopTimeAdjust = 32765;
  t.s.keyboard.Press(Ext(key::Down));
  // Lets the prompt end if no fault is raised, so the test reaches ADD_FAILURE instead of waiting
  // on.
  t.s.line.TypeAfter(1, "\r");
  try {
    t.s.Run([](Door& door) { door.WaitForEnter(); });
    ADD_FAILURE() << "no overflow";
  } catch (const Fault& f) {
    EXPECT_EQ(f.errorNumber(), err::Overflow);
  }
  // The fault comes before the store, so the old adjustment survives rather than a wrapped
  // negative one.
  EXPECT_EQ(t.d().record.sysopTimeAdjust, 32765);
}

// Follows the display through off and on again. While it is off, output and status redraws leave
// the local screen blank, but the caller's line gets the text as usual.
TEST(LocalDisplay, F9TurnsTheLocalScreenOffAndTheCallerStillGetsEverything) {
  SysopSession t;
  t.s.Run([](Door& door) { door.display.PutText("before", {.fore = 14, .row = 5, .col = 1}); });

  EXPECT_FALSE(t.KeysAtPrompt({Ext(key::F9)}));
  EXPECT_EQ(t.d().record.localDisplay, 0);
  EXPECT_EQ(t.s.ScreenText(), std::string(25, '\n')) << "all 25 rows blank";
  EXPECT_FALSE(t.s.console.CursorVisible());
  // The sysop rows are wiped as well, down to the plain 0x07 attribute; a blank left in the status
  // line's colour would look the same in the text dump.
  EXPECT_EQ(t.s.console.Cells().at(24, 1), (Cell{' ', 0x07}));

  // Drops what was sent so far, so the check below sees just the output made while the display was
  // off.
  t.s.line.TakeSent();
  t.s.Run([](Door& door) {
    door.display.PutText("while off", {.fore = 14, .row = 6, .col = 1, .lineEnd = 1});
    door.display.UpdateTime();
    door.display.RefreshStatus();
  });
  EXPECT_TRUE(Contains(t.s.Sent(), "while off"));
  EXPECT_EQ(t.s.ScreenText(), std::string(25, '\n'));

  // Back on: the sysop rows return, the text rows stay blank until written.
  EXPECT_FALSE(t.KeysAtPrompt({Ext(key::F9)}));
  EXPECT_EQ(t.d().record.localDisplay, -1);
  EXPECT_EQ(t.Row(24).substr(0, 20), "1 (38400E) Ada Quill");
  // "while off" was written to row 6 in the meantime and is not brought back: turning the display
  // on restores no text.
  EXPECT_EQ(t.s.ScreenText(1, 22), std::string(22, '\n'));
  // The scrolling window is set to rows 1 to 23 again, which keeps the caller's text from pushing
  // rows 24 and 25 away.
  EXPECT_EQ(t.s.console.WindowTop(), 1);
  EXPECT_EQ(t.s.console.WindowBottom(), 23);
  EXPECT_TRUE(t.s.console.CursorVisible());
  // The last cell of the status line: its colour has to reach the right edge, even where there is
  // no text.
  EXPECT_EQ(t.s.console.Cells().at(25, 80), (Cell{' ', 0x70}));
}

// F9 comes first, so the other four keys act on a hidden display. Up still takes the adjustment
// from 0 to -5 and F3 still sets the printer flag, while the help line and the ALT-N redraw must
// not show.
TEST(LocalDisplay, KeysAtAHiddenDisplayChangeFieldsButDrawNothing) {
  SysopSession t;
  EXPECT_FALSE(
      t.KeysAtPrompt({Ext(key::F9), Ext(key::Up), Ext(key::F3), Ext(key::Home), Ext(key::AltN)}));
  EXPECT_EQ(t.d().record.sysopTimeAdjust, -5);
  EXPECT_EQ(t.d().record.printerOn, -1);
  EXPECT_EQ(t.s.ScreenText(), std::string(25, '\n'));
}

}  // namespace
}  // namespace tempora::test
