/*
 * Checks rows 24 and 25 of the sysop's screen, which hold either the status fields or the help
 * keys. The tests start from a rig with a known record and clock, change what they need and call
 * the display. UpdateTime turns the clock into used and remaining minutes in the record, and
 * RefreshStatus then draws what the record holds, so new minutes show up only when the calls come
 * in that order. ToggleHelp flips helpShown, while a refresh with the local display on clears it.
 * Results are read back from the emulated console as text, attributes and cursor state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/display_rig.h"
#include "machine/console.h"

namespace tempora::test {
namespace {

// A DOOR.SYS caller on node 1 at 2400 with error correction, on since 14:05,
// in the door since 14:05 with 60 minutes, the clock at 14:40.
struct StatusRig : DisplayRig {
  // The expected rows below depend on these values: 14:40 less 14:05 gives 35 minutes used, and 60
  // less 35 gives 25 left. The cursor is parked at row 12, column 7, so that a draw which fails to
  // put it back is noticed.
  StatusRig() {
    record.nodeNumber = 1;
    record.connectSpeed = "2400";
    record.errorCorrected = -1;
    record.userName = "JOHN SMITH";
    record.doorName = "Tempora";
    record.doorVersion = " 1.00";  // a 12-character title
    record.logonTimeText = "14:05";
    record.logonMinute = 14 * 60 + 5;
    record.doorStartMinute = 14 * 60 + 5;
    record.minutesLeftAtEntry = 60;
    record.lastCallDate = "12-20-26";
    record.securityLevel = 110;
    record.timesOn = 42;
    record.uploads = 3;
    record.downloads = 7;
    record.dropFileKind = DropFileKind::DoorSys;
    clock.SetTime(14, 40, 0);
    display.MoveTo(12, 7);
  }
  // The dump ends the row with a line end, which is dropped here. Trailing blanks are not in the
  // result, so a row can be shorter than 80 characters.
  std::string Row(int row) const {
    std::string text = screen().text_dump(row, row);
    text.pop_back();
    return text;
  }
};

// The minutes are right-aligned in columns 71 to 73, hence the leading blank in " 35".
const std::string kRow24 =
    RowText({{1, "1 (2400E) JOHN SMITH"}, {33, "Tempora 1.00"}, {71, " 35"}, {75, "14:05"}});
const std::string kRow25 = RowText({{1, "G (12-20-26)  Sec(0)=110"},
                                    {27, "Times On=42  Up:Dn=3:7"},
                                    {60, "HOME=Help"},
                                    {71, " 25"},
                                    {75, "14:40"}});

TEST(RefreshStatus, DrawsTheTwoSysopRows) {
  StatusRig rig;
  // Set beforehand so that the check for 0 below proves the refresh itself clears the flag.
  rig.display.helpShown = 1;
  rig.display.UpdateTime();
  rig.display.RefreshStatus();

  EXPECT_EQ(rig.record.minutesUsed, 35);
  EXPECT_EQ(rig.record.minutesLeft, 25);
  EXPECT_EQ(rig.Row(24), kRow24);
  EXPECT_EQ(rig.Row(25), kRow25);
  // Yellow on red for the node field, black on white for everything else.
  EXPECT_EQ(rig.screen().attr_dump(24, 24), AttrRow({{1, 2, 0x4E}, {3, 80, 0x70}}));
  EXPECT_EQ(rig.screen().attr_dump(25, 25), AttrRow({{1, 80, 0x70}}));
  // Everything goes back to the text area.
  EXPECT_EQ(rig.display.helpShown, 0);
  // The status rows lie outside the text window of rows 1 to 23, so the window, cursor and colour
  // must all be as they were before the draw.
  EXPECT_EQ(rig.console.WindowTop(), 1);
  EXPECT_EQ(rig.console.WindowBottom(), 23);
  EXPECT_EQ(rig.console.CursorRow(), 12);
  EXPECT_EQ(rig.console.CursorCol(), 7);
  EXPECT_TRUE(rig.console.CursorVisible());
  EXPECT_EQ(rig.console.Attribute(), 0x0F);
  // The status rows are for the sysop alone: nothing may go out on the caller's line.
  EXPECT_EQ(rig.line.Sent(), "");
}

// The sysop's terminal gets a status refresh, the help rows and a cleared
// screen each as one screen update (the view's Refresh redraws and flushes
// the whole terminal), and the update holds the finished rows.
TEST(RefreshStatus, EachRedrawOfTheRowsIsOneScreenUpdate) {
  // Counts the updates and keeps the rows of the latest one, so a single update that came before
  // the rows were finished would fail the comparison.
  struct Updates final : ConsoleView {
    void Refresh(const Screen& screen, int, int, bool) override {
      ++count;
      rows = screen.text_dump(24, 25);
    }
    int count = 0;
    std::string rows;
  };
  const struct {
    const char* name;
    std::function<void(StatusRig&)> draw;
  } cases[] = {
      {"status refresh", [](StatusRig& r) { r.display.RefreshStatus(); }},
      {"help rows", [](StatusRig& r) { r.display.ToggleHelp(); }},
      {"screen clear", [](StatusRig& r) { r.display.ClearScreen(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusRig rig;
    rig.display.UpdateTime();
    Updates view;
    rig.console.SetView(&view);
    // Reset after attaching, so that only updates caused by the draw under test are counted.
    view.count = 0;
    c.draw(rig);
    EXPECT_EQ(view.count, 1);
    EXPECT_EQ(view.rows, rig.screen().text_dump(24, 25));
    // The view is declared after the rig and is destroyed first, so it is detached before the
    // console could be left with a dangling pointer.
    rig.console.SetView(nullptr);
  }
}

// Each case changes one aspect of the standard rig and compares only the columns it concerns. For
// 1000 minutes used, the logon minute becomes 880 - 1000 + 1440 = 1320, or 22:00 the evening
// before, so the count must wrap across midnight. A logon minute of -20000 gives 880 + 20000 =
// 20880 minutes, shown as "%20880" from column 70, whose last digit falls in column 75 where the
// logon time starts.
TEST(RefreshStatus, FieldsAndNumberMasks) {
  const struct {
    const char* name;
    std::function<void(StatusRig&)> setup;
    int row;
    int col;
    std::string shown;
  } cases[] = {
      {"no time left shows a single 0 in column 73",
       [](StatusRig& r) { r.clock.SetTime(15, 15, 0); }, 25, 71, "  0 "},
      {"1000 minutes used take columns 70 to 73",
       [](StatusRig& r) { r.record.logonMinute = 14 * 60 + 40 - 1000 + 1440; }, 24, 70, "1000 "},
      {"999 minutes used take columns 71 to 73",
       [](StatusRig& r) { r.record.logonMinute = 14 * 60 + 40 - 999 + 1440; }, 24, 70, " 999 "},
      // The logon time then covers the last digit.
      {"minutes used too wide for four digits", [](StatusRig& r) { r.record.logonMinute = -20000; },
       24, 70, "%208814:05"},
      {"times on 5", [](StatusRig& r) { r.record.timesOn = 5; }, 25, 27, "Times On= 5   Up:Dn="},
      {"times on 42", [](StatusRig& r) { r.record.timesOn = 42; }, 25, 27, "Times On=42  Up:Dn="},
      {"times on 100", [](StatusRig& r) { r.record.timesOn = 100; }, 25, 27,
       "Times On=100  Up:Dn="},
      {"times on 1234", [](StatusRig& r) { r.record.timesOn = 1234; }, 25, 27,
       "Times On=1,234  Up:Dn="},
      {"times on 12345", [](StatusRig& r) { r.record.timesOn = 12345; }, 25, 27,
       "Times On=12,345  Up:Dn="},
      {"times on negative", [](StatusRig& r) { r.record.timesOn = -3; }, 25, 27,
       "Times On=-3   Up:Dn="},
      {"no E in a local session", [](StatusRig& r) { r.record.localMode = 1; }, 24, 1,
       "1 (2400) JOHN SMITH "},
      {"no E without error correction", [](StatusRig& r) { r.record.errorCorrected = 0; }, 24, 1,
       "1 (2400) JOHN SMITH "},
      // A drop file that names no port makes the speed LOCAL, on a line of
      // the BBS's that the session still takes as remote.
      {"no E on a line the drop file calls local",
       [](StatusRig& r) { r.record.connectSpeed = "LOCAL"; }, 24, 1, "1 (LOCAL) JOHN SMITH "},
      {"node 10 takes no blank after it", [](StatusRig& r) { r.record.nodeNumber = 10; }, 24, 1,
       "10(2400E)"},
      {"plain caller shows A", [](StatusRig& r) { r.record.ansiActive = 0; }, 25, 1, "A ("},
      {"a long name pushes the title two columns on",
       [](StatusRig& r) { r.record.userName = std::string(25, 'N'); }, 24, 35, "N  Tempora 1.00 "},
      {"a name ending on the title column leaves it there",
       [](StatusRig& r) { r.record.userName = std::string(22, 'N'); }, 24, 31, "NNTempora 1.00 "},
      {"PCBoard sysop flag in column 74",
       [](StatusRig& r) {
         // Both the drop file kind and the flag are needed; the next case sets the flag alone,
         // stays with DOOR.SYS and gets a blank in column 74.
         r.record.dropFileKind = DropFileKind::PcboardSys;
         r.record.pcbSysopFlag = "X";
       },
       24, 71, " 35X14:05"},
      {"other drop files show no sysop flag", [](StatusRig& r) { r.record.pcbSysopFlag = "X"; }, 24,
       71, " 35 14:05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusRig rig;
    // Runs before UpdateTime, so that a changed clock or logon minute reaches the minutes drawn.
    c.setup(rig);
    rig.display.UpdateTime();
    rig.display.RefreshStatus();
    ASSERT_LE(c.col - 1 + c.shown.size(), 80u);
    // Padding restores the trailing blanks the dump leaves out, so an expected text ending in
    // blanks can match and substr never starts past the end.
    EXPECT_EQ(rig.Row(c.row).append(80, ' ').substr(c.col - 1, c.shown.size()), c.shown);
  }
}

TEST(RefreshStatus, SysopFlagBlinksBlackOnWhite) {
  StatusRig rig;
  rig.record.dropFileKind = DropFileKind::UsersSys;
  rig.record.pcbSysopFlag = "X";
  rig.display.UpdateTime();
  rig.display.RefreshStatus();
  // 0xF0 is the row's 0x70 with the top bit set, which makes the cell blink. The next cell must be
  // plain 0x70 again.
  EXPECT_EQ(rig.screen().at(24, 74), (Cell{'X', 0xF0}));
  EXPECT_EQ(rig.screen().at(24, 75), (Cell{'1', 0x70}));
}

TEST(RefreshStatus, HiddenDisplayOnlyRecomputesTheTime) {
  StatusRig rig;
  rig.record.localDisplay = 0;
  rig.display.helpShown = 1;
  // A copy, not a reference: screen() returns the live cells, which would always equal themselves.
  const Screen before = rig.screen();
  rig.display.UpdateTime();
  rig.display.RefreshStatus();
  EXPECT_EQ(rig.screen(), before);
  EXPECT_EQ(rig.record.minutesUsed, 35);
  EXPECT_EQ(rig.record.minutesLeft, 25);
  // With the display hidden the refresh leaves the flag alone, unlike a visible one, which clears
  // it.
  EXPECT_EQ(rig.display.helpShown, 1);
}

TEST(RefreshStatus, TheClockMovesTheMinutes) {
  StatusRig rig;
  rig.display.UpdateTime();
  rig.display.RefreshStatus();
  // The clock advances in seconds, so this is ten minutes: 35 used becomes 45, and 25 left becomes
  // 15.
  rig.clock.Advance(10 * 60);
  rig.display.UpdateTime();
  rig.display.RefreshStatus();
  // Offset 70 is column 71, where the minutes start.
  EXPECT_EQ(rig.Row(24).substr(70, 3), " 45");
  EXPECT_EQ(rig.Row(25).substr(70, 9), " 15 14:50");
}

// The refresh draws the minutes the record holds: only UpdateTime moves them.
TEST(RefreshStatus, LeavesTheCallersTimeToUpdateTime) {
  StatusRig rig;
  rig.display.UpdateTime();
  rig.clock.Advance(10 * 60);
  rig.display.RefreshStatus();
  EXPECT_EQ(rig.record.minutesUsed, 35);
  EXPECT_EQ(rig.record.minutesLeft, 25);
  EXPECT_EQ(rig.Row(24).substr(70, 3), " 35");
  // The time of day has moved to 14:50 although the minutes have not: the refresh reads the clock
  // itself for that field.
  EXPECT_EQ(rig.Row(25).substr(70, 9), " 25 14:50");
}

// The arrow glyphs written as ^ ! > <.
std::string Arrows(std::string text) {
  for (char& c : text) {
    if (c == '^') c = 24;
    if (c == '!') c = 25;
    if (c == '>') c = 26;
    if (c == '<') c = 27;
  }
  return text;
}

TEST(ToggleHelp, ShowsTheSysopKeysAndGoesBack) {
  const struct {
    const char* name;
    DropFileKind kind;
    std::string row24;
  } cases[] = {
      {"PCBoard keys", DropFileKind::PcboardSys,
       Arrows("1 ALT-N = NEXT   ALT-X = DOS    ^ = Time+   ! = Time-   > = Level+   < = Level-")},
      {"other drop files", DropFileKind::DoorSys,
       Arrows("1  ^ = Add Time     ! = Subtract Time     > = Add Level     < = Subtract Level")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusRig rig;
    rig.record.dropFileKind = c.kind;
    // Nonzero settings show as [Y] and zero as [N]; the page bell differs from the other two to
    // exercise both.
    rig.record.printerOn = -1;
    rig.record.pageBell = 0;
    rig.record.callerAlarm = -1;
    rig.display.UpdateTime();
    rig.display.RefreshStatus();

    rig.display.ToggleHelp();
    EXPECT_EQ(rig.display.helpShown, 1);
    EXPECT_EQ(rig.Row(24), c.row24);
    EXPECT_EQ(rig.Row(25),
              "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat");
    EXPECT_EQ(rig.screen().at(24, 2).attr, 0x4E);
    EXPECT_EQ(rig.screen().at(24, 3).attr, 0x70);
    // The help text ends in column 79, so this blank cell shows that the row's colour runs to the
    // right edge.
    EXPECT_EQ(rig.screen().at(25, 80), (Cell{' ', 0x70}));
    EXPECT_EQ(rig.console.WindowBottom(), 23);
    EXPECT_EQ(rig.console.CursorRow(), 12);
    EXPECT_EQ(rig.console.CursorCol(), 7);
    EXPECT_TRUE(rig.console.CursorVisible());

    // The second toggle must redraw the status rows by itself, as no RefreshStatus call follows.
    rig.display.ToggleHelp();
    EXPECT_EQ(rig.display.helpShown, 0);
    EXPECT_EQ(rig.Row(24).substr(0, 20), "1 (2400E) JOHN SMITH");
  }
}

TEST(ToggleHelp, HiddenDisplayOnlyFlipsTheFlag) {
  StatusRig rig;
  rig.record.localDisplay = 0;
  const Screen before = rig.screen();
  rig.display.ToggleHelp();
  EXPECT_EQ(rig.display.helpShown, 1);
  rig.display.ToggleHelp();
  EXPECT_EQ(rig.display.helpShown, 0);
  EXPECT_EQ(rig.screen(), before);
}

}  // namespace
}  // namespace tempora::test
