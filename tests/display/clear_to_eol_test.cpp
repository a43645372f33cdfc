/*
 * Checks the erase to the end of a line on both outputs of a display: the bytes a remote caller
 * receives and the cells of the local console. The tests build a fresh rig, place the tracked
 * cursor with MoveTo, call ClearToEol with a row, a column and a background colour, and compare
 * what changed. The display's tracked cursor and the console's own cursor are separate state, so
 * they are asserted separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/display_rig.h"

namespace tempora::test {
namespace {

void FillTextArea(Console& console) {
  for (int row = 1; row <= 23; ++row) console.PutRun(row, 1, std::string(80, 'x'), 0x07);
}

TEST(ClearToEol, RemoteAnsiSessionSendsTheEraseBetweenTwoPositionings) {
  DisplayRig rig;
  rig.display.MoveTo(9, 14);
  rig.display.ClearToEol(23, 1, 0);
  // Positioning is done by an empty PutText, which is why a colour prefix and a reset stand next
  // to each other with no text between them. The erase itself runs in bright white on the given
  // background.
  EXPECT_EQ(rig.line.Sent(),
            ESC "[23;1f" ESC "[0;30;40m" ESC "[0m"  //
            ESC "[1;37;40m" ESC "[0K"               //
            ESC "[23;1f" ESC "[0;30;40m" ESC "[0m");
  EXPECT_EQ(rig.display.CursorRow(), 23);
  EXPECT_EQ(rig.display.CursorCol(), 1);
}

// A caller without ANSI would see the erase sequences as text: such a caller
// gets nothing, whatever colours the drop file offers.
TEST(ClearToEol, EraseIsSentToAnAnsiCallerOnly) {
  const struct {
    const char* name;
    Caller caller;
    Flag ansiAvailable;
    std::string sent;
  } cases[] = {
      {"monochrome ANSI", Caller::MonoAnsi, 0,
       ESC "[4;10f" ESC "[0m" ESC "[1;37;40m" ESC "[0K" ESC "[4;10f" ESC "[0m"},
      {"plain caller", Caller::Plain, 0, ""},
      {"plain output, colour available", Caller::Plain, -1, ""},
      {"local session", Caller::Local, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayRig rig(c.caller);
    rig.record.ansiAvailable = c.ansiAvailable;
    rig.display.MoveTo(2, 2);
    // Colour 3 does not reach the monochrome caller: its erase still uses background 40.
    rig.display.ClearToEol(4, 10, 3);
    EXPECT_EQ(rig.line.Sent(), c.sent);
    // Only a remote session moves the tracked cursor to the erased line.
    const bool moved = c.caller != Caller::Local;
    EXPECT_EQ(rig.display.CursorRow(), moved ? 4 : 2);
    EXPECT_EQ(rig.display.CursorCol(), moved ? 10 : 2);
  }
}

TEST(ClearToEol, ErasesTheLocalLineInTheBackgroundWithoutScrolling) {
  DisplayRig rig(Caller::Local);
  FillTextArea(rig.console);
  rig.display.MoveTo(5, 6);
  rig.display.ClearToEol(23, 31, 1);

  const Screen& screen = rig.screen();
  // text_dump drops trailing blanks, so the erased columns 31 to 80 leave just 30 characters on
  // row 23.
  EXPECT_EQ(screen.text_dump(22, 23), std::string(80, 'x') + "\n" + std::string(30, 'x') + "\n");
  // Background 1 under bright white gives 1 * 16 + 15 = 0x1F.
  EXPECT_EQ(screen.attr_dump(23, 23), AttrRow({{1, 30, 0x07}, {31, 80, 0x1F}}));
  EXPECT_EQ(screen.text_dump(1, 1), std::string(80, 'x') + "\n");
  EXPECT_EQ(rig.console.CursorRow(), 5);
  EXPECT_EQ(rig.console.CursorCol(), 6);
}

TEST(ClearToEol, OutsideTheTextAreaDoesNothingAtAll) {
  for (auto [row, col] : {std::pair{24, 1}, {0, 1}, {5, 81}, {5, 0}}) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
    DisplayRig rig;
    FillTextArea(rig.console);
    // The console cursor starts apart from the tracked one at (7, 8), so a move of either would
    // show.
    rig.console.SetCursor(3, 3);
    rig.display.MoveTo(7, 8);
    const Screen before = rig.screen();
    rig.display.ClearToEol(row, col, 0);
    EXPECT_EQ(rig.line.Sent(), "");
    EXPECT_EQ(rig.screen(), before);
    EXPECT_EQ(rig.console.CursorRow(), 3);
    EXPECT_EQ(rig.display.CursorRow(), 7);
    EXPECT_EQ(rig.display.CursorCol(), 8);
  }
}

}  // namespace
}  // namespace tempora::test
