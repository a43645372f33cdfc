/*
 * Checks the operations that act on the whole screen: clearing it, ending lines and copying its
 * cells. Where a caller is involved, the tests compare the bytes sent with the tracked cursor and
 * the console cells, because the two screens can behave differently for the same call. Rows 1 to
 * 23 form the text area that clears and scrolls, while the rows below it hold status text that has
 * to survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/display_rig.h"

namespace tempora::test {
namespace {

void FillTextArea(Console& console) {
  // Numbered rows make a scroll visible, as identical rows would look the same after moving.
  for (int row = 1; row <= 23; ++row) console.PutRun(row, 1, "line " + std::to_string(row), 0x07);
}

std::string Rows(int first, int last) {
  std::string out;
  for (int row = first; row <= last; ++row) out += "line " + std::to_string(row) + "\n";
  return out;
}

TEST(ClearScreen, FoldsTheColourIntoABackground) {
  const struct {
    int given, folded;
  } cases[] = {{0, 0},  {5, 5},  {12, 4}, {15, 7}, {20, 4},
               {27, 3}, {31, 7}, {32, 0}, {99, 0}, {-3, -3}};
  // Colours 0 to 31 keep their remainder by 8, so 12 gives 4 and 27 gives 3. From 32 on the result
  // is 0, and a negative value passes through unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(Display::FoldScreenColour(c.given), c.folded);
  }
}

TEST(ClearScreen, ClearsBothScreensAndHomesTheCursor) {
  const struct {
    const char* name;
    Caller caller;
    int colour;
    std::string sent;
    std::uint8_t blankAttr;
  } cases[] = {
      {"colour ANSI, red from 12", Caller::ColourAnsi, 12, ESC "[1;37;41m" ESC "[2J", 0x4F},
      {"monochrome ANSI clears in black", Caller::MonoAnsi, 3, ESC "[1;37;40m" ESC "[2J", 0x0F},
      {"plain caller gets a form feed", Caller::Plain, 1, "\f", 0x1F},
      {"negative colour shows black", Caller::ColourAnsi, -2, ESC "[1;37;40m" ESC "[2J", 0x0F},
      {"local session sends nothing", Caller::Local, 0, "", 0x0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayRig rig(c.caller);
    // The name is a mark by which the redrawn status line can be recognised.
    rig.record.userName = "ANN";
    FillTextArea(rig.console);
    rig.display.MoveTo(9, 30);
    // Colour 12 folds to 4, which is 41 in ANSI and 4 * 16 + 15 = 0x4F on the console. The
    // monochrome caller's request for 3 becomes black on the local screen too, while the plain
    // caller's local screen keeps its colour.
    rig.display.ClearScreen(c.colour);

    EXPECT_EQ(rig.line.Sent(), c.sent);
    EXPECT_EQ(rig.display.CursorRow(), 1);
    EXPECT_EQ(rig.display.CursorCol(), 1);
    EXPECT_EQ(rig.screen().text_dump(1, 23), std::string(23, '\n'));
    EXPECT_EQ(rig.screen().at(1, 1).attr, c.blankAttr);
    // The last cell of the text area is checked as well as the first, so a clear that stops short
    // would be noticed.
    EXPECT_EQ(rig.screen().at(23, 80).attr, c.blankAttr);
    // The status line is drawn again after the clear.
    EXPECT_NE(rig.screen().text_dump(24, 24).find("ANN"), std::string::npos);
    EXPECT_EQ(rig.console.CursorRow(), 1);
    EXPECT_EQ(rig.console.CursorCol(), 1);
  }
}

TEST(ClearScreen, HiddenLocalDisplayStaysUntouched) {
  DisplayRig rig;
  rig.record.localDisplay = 0;
  FillTextArea(rig.console);
  const Screen before = rig.screen();
  rig.display.ClearScreen(0);
  EXPECT_EQ(rig.screen(), before);
  EXPECT_EQ(rig.line.Sent(), ESC "[1;37;40m" ESC "[2J");
}

TEST(NewLines, EndsLinesOnBothScreens) {
  const struct {
    const char* name;
    Caller caller;
    int startRow;
    int count;
    std::string lastInput;
    std::string sent;
    int rowAfter;
  } cases[] = {
      {"two lines in the middle", Caller::ColourAnsi, 5, 2, "", "\r\n\r\n", 7},
      {"plain caller, same line ends", Caller::Plain, 5, 1, "", "\r\n", 6},
      {"on row 23 the caller gets one more", Caller::ColourAnsi, 23, 1, "", "\r\n\r\n", 23},
      {"on row 23 after a lone CR, no extra", Caller::ColourAnsi, 23, 1, "\r", "\r\n", 23},
      {"reaching row 24 from 22", Caller::ColourAnsi, 22, 2, "x", "\r\n\r\n\r\n", 23},
      {"local session sends nothing", Caller::Local, 5, 3, "", "", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayRig rig(c.caller);
    rig.lastInput = c.lastInput;
    // Column 40 makes the return to column 1 visible.
    rig.display.MoveTo(c.startRow, 40);
    // Starting on row 22 with a count of 2 would reach row 24, so the tracked row stops at 23 and
    // the caller gets a third line end. If the last input is a lone CR, that extra line end is
    // left out.
    rig.display.NewLines(c.count);
    EXPECT_EQ(rig.line.Sent(), c.sent);
    EXPECT_EQ(rig.display.CursorRow(), c.rowAfter);
    EXPECT_EQ(rig.display.CursorCol(), 1);
  }
}

TEST(NewLines, CountBelowOneDoesNothing) {
  DisplayRig rig;
  rig.display.MoveTo(5, 40);
  rig.display.NewLines(0);
  // Zero and negative counts do not even return the cursor to column 1.
  rig.display.NewLines(-2);
  EXPECT_EQ(rig.line.Sent(), "");
  EXPECT_EQ(rig.display.CursorRow(), 5);
  EXPECT_EQ(rig.display.CursorCol(), 40);
}

TEST(NewLines, LocalScreenScrollsInsideTheTextArea) {
  DisplayRig rig;
  FillTextArea(rig.console);
  rig.console.PutRun(24, 1, "status", 0x70);
  // The console cursor is set separately, because MoveTo places the tracked cursor and the scroll
  // depends on where the console stands.
  rig.console.SetCursor(23, 8);
  rig.display.MoveTo(23, rig.display.CursorCol());
  rig.display.NewLines(1);
  EXPECT_EQ(rig.screen().text_dump(1, 24), Rows(2, 23) + "\nstatus\n");
  EXPECT_EQ(rig.console.CursorRow(), 23);
  EXPECT_EQ(rig.console.CursorCol(), 1);
}

TEST(SaveScreen, CopiesCharacterAndAttributeOfEveryCell) {
  DisplayRig rig;
  rig.console.PutCell(3, 4, 'A', 14 + 16 * 1);
  // The last cell of the screen lies below the text area, so the copy has to cover all 25 rows.
  rig.console.PutCell(25, 80, 'z', 0x70);
  ScreenImage image;
  rig.display.SaveScreen(image);
  // 65 is the code of 'A', and 14 + 16 * 1 = 30 is yellow on blue.
  EXPECT_EQ(image.at(3, 4), (Cell{65, 30}));
  EXPECT_EQ(image, rig.screen());
}

}  // namespace
}  // namespace tempora::test
