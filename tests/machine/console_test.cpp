// The emulated screen: wrapping and scrolling inside the text window, and
// the direct operations the display parts use.
#include "machine/console.h"

#include <gtest/gtest.h>

#include <string>

#define ESC "\x1b"

namespace tempora {
namespace {

// Rows of `console` as text, `first`..`last`.
std::string Rows(const Console& console, int first, int last) {
  return console.Cells().text_dump(first, last);
}

TEST(ConsoleTest, Column80MovesToTheNextLineAtOnce) {
  Console console;
  console.SetWindow(1, 23);
  console.Write(ESC "[3;1H" + std::string(80, 'a'));
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.CursorCol(), 1);
  // A CR LF right after a full line therefore leaves an empty line, as on a PC.
  console.Write("\r\nb");
  EXPECT_EQ(Rows(console, 3, 5), std::string(80, 'a') + "\n\nb\n");
}

TEST(ConsoleTest, WrapCanBeSwitchedOff) {
  Console console;
  console.Write(ESC "[=7l" ESC "[2;78Habcde" ESC "[=7h" ESC "[3;79Hxyz");
  EXPECT_EQ(console.Cells().text_dump(2, 4),
            std::string(77, ' ') + "abe\n" + std::string(78, ' ') + "xy\nz\n");
}

TEST(ConsoleTest, TabNearTheEndOfTheRow) {
  struct Case {
    const char* name;
    std::string bytes;
    int row, col;
    std::string rowTwo;
  };
  const std::string ab = std::string(74, '#') + "ab\n";
  const Case cases[] = {
      {"wrap on: blanks to column 80, then the next line", ESC "[2;75Hab\t", 3, 1, ab},
      {"wrap off: blanks to column 80, where it stays", ESC "[=7l" ESC "[2;75Hab\t", 2, 80, ab},
      {"wrap off, already in column 80", ESC "[?7l" ESC "[2;80H\t\t", 2, 80,
       std::string(79, '#') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    console.SetWindow(1, 23);
    console.Write(ESC "[2;1H" + std::string(80, '#'));
    console.Write(c.bytes);
    EXPECT_EQ(console.CursorRow(), c.row);
    EXPECT_EQ(console.CursorCol(), c.col);
    EXPECT_EQ(Rows(console, 2, 2), c.rowTwo);
  }
}

TEST(ConsoleTest, ScrollingStaysInsideTheWindow) {
  Console console;
  console.SetWindow(1, 23);
  console.PutRun(24, 1, "status one", 0x70);
  console.PutRun(25, 1, "status two", 0x70);
  console.Write(ESC "[1;1Hfirst\r\n" ESC "[44m");
  for (int i = 2; i <= 25; ++i) console.Write("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(console.CursorRow(), 23);
  EXPECT_EQ(Rows(console, 1, 2), "line 4\nline 5\n");
  EXPECT_EQ(Rows(console, 21, 25), "line 24\nline 25\n\nstatus one\nstatus two\n");
  // The new bottom line is blank in the current attribute, the status rows untouched.
  EXPECT_EQ(console.Cells().at(23, 1), (Cell{' ', 0x17}));
  EXPECT_EQ(console.Cells().at(24, 1), (Cell{'s', 0x70}));
}

TEST(ConsoleTest, ScrolledRowsStayInPlaceWhenTheWindowChanges) {
  // Scrolls of windows of different heights one after the other, then a
  // saved screen put back and scrolled again: every row keeps its text.
  Console console;
  for (int r = 1; r <= 25; ++r) console.PutRun(r, 1, "row " + std::to_string(r), 0x07);
  console.SetWindow(1, 23);
  console.ScrollWindow(3, 0x07);  // "row 4".."row 23" on rows 1..20
  console.SetWindow(5, 10);
  console.ScrollWindow(2, 0x07);  // "row 10".."row 13" on rows 5..8
  console.SetWindow(20, 25);
  console.Write(ESC "[25;1Hlast\r\n");  // the window's bottom: rows 21..25 up to 20..24
  EXPECT_EQ(Rows(console, 1, 25),
            "row 4\nrow 5\nrow 6\nrow 7\nrow 10\nrow 11\nrow 12\nrow 13\n\n\n"
            "row 14\nrow 15\nrow 16\nrow 17\nrow 18\nrow 19\nrow 20\nrow 21\nrow 22\n"
            "\n\n\nrow 24\nlast25\n\n");
  const Screen before = console.Cells();
  console.SetCells(before);
  EXPECT_EQ(console.Cells(), before);
  console.SetWindow(1, 25);
  console.ScrollWindow(24, 0x07);
  EXPECT_EQ(Rows(console, 1, 2), "\n\n");
  console.SetCells(before);
  console.ScrollWindow(1, 0x07);
  EXPECT_EQ(Rows(console, 1, 1), "row 5\n");
}

TEST(ConsoleTest, WrappingOnTheLastWindowRowScrolls) {
  Console console;
  console.SetWindow(1, 23);
  console.Write(ESC "[1;1Htop" ESC "[23;1H" + std::string(80, '=') + "next");
  EXPECT_EQ(Rows(console, 1, 1), "\n");
  EXPECT_EQ(Rows(console, 22, 24), std::string(80, '=') + "\nnext\n\n");
  EXPECT_EQ(console.CursorRow(), 23);
  EXPECT_EQ(console.CursorCol(), 5);
}

TEST(ConsoleTest, LineFeedBelowTheWindowDoesNotScrollIt) {
  Console console;
  console.SetWindow(1, 23);
  console.Write(ESC "[1;1Htop" ESC "[25;1H\n\nx");
  EXPECT_EQ(Rows(console, 1, 1), "top\n");
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST(ConsoleTest, DirectOperations) {
  Console console;
  console.SetWindow(2, 4);
  console.PutRun(1, 75, "0123456789", 0x1F);  // cut at column 80
  console.PutCell(26, 1, 'x', 0x07);          // off the screen: ignored
  EXPECT_EQ(Rows(console, 1, 1), std::string(74, ' ') + "012345\n");
  EXPECT_EQ(console.Cells().at(1, 80).attr, 0x1F);

  console.PutRun(2, 1, "two", 0x07);
  console.PutRun(3, 1, "three", 0x07);
  console.PutRun(4, 1, "four", 0x07);
  console.ScrollWindow(1, 0x20);
  EXPECT_EQ(Rows(console, 2, 5), "three\nfour\n\n\n");
  EXPECT_EQ(console.Cells().at(4, 1).attr, 0x20);
  console.ScrollWindow(10, 0x30);  // more lines than the window: cleared
  EXPECT_EQ(Rows(console, 2, 4), "\n\n\n");
  EXPECT_EQ(console.Cells().at(2, 1).attr, 0x30);

  console.SetCursor(4, 79);
  console.SetAttribute(0x4E);
  for (char c : std::string("ab\rc\x08")) console.Teletype(static_cast<std::uint8_t>(c));
  // 'b' in column 80 wrapped the cursor onto a new line: rows 2-4 scrolled.
  EXPECT_EQ(console.Cells().at(3, 79), (Cell{'a', 0x4E}));
  EXPECT_EQ(console.Cells().at(3, 80), (Cell{'b', 0x4E}));
  EXPECT_EQ(console.Cells().at(4, 1), (Cell{'c', 0x4E}));
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.CursorCol(), 1);

  console.ClearWindow(0x07);
  EXPECT_EQ(Rows(console, 1, 5), std::string(74, ' ') + "012345\n\n\n\n\n");
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorCol(), 1);
}

TEST(ConsoleTest, SetAttributeAndSgrShareOneAttribute) {
  Console console;
  console.SetAttribute(0x9C);  // blinking bright red on blue
  console.Write("A" ESC "[32mB" ESC "[0mC");
  EXPECT_EQ(console.Cells().at(1, 1).attr, 0x9C);
  EXPECT_EQ(console.Cells().at(1, 2).attr, 0x9A);
  EXPECT_EQ(console.Cells().at(1, 3).attr, 0x07);
}

TEST(ConsoleTest, CellsRoundTripThroughSetCells) {
  Console a, b;
  a.Write(ESC "[5;5H" ESC "[1;33;44mYellow");
  ScreenImage image;
  CopyTextScreen(a, image);
  b.SetCells(image);
  EXPECT_EQ(b.Cells(), a.Cells());
  // The saved image holds character and attribute of each cell in screen order.
  EXPECT_EQ(image.cells[4 * kScreenCols + 4], (Cell{'Y', 30}));
}

class RecordingView final : public ConsoleView {
 public:
  void Refresh(const Screen& screen, int row, int col, bool cursorVisible) override {
    ++refreshes;
    last = screen;
    lastRow = row;
    lastCol = col;
    lastCursorVisible = cursorVisible;
  }
  void Beep() override { ++beeps; }
  int refreshes = 0, beeps = 0, lastRow = 0, lastCol = 0;
  bool lastCursorVisible = false;
  Screen last;
};

TEST(ConsoleTest, TheViewGetsEveryChangeOnceAndNothingWhenIdle) {
  Console console;
  RecordingView view;
  console.SetView(&view);
  EXPECT_EQ(view.refreshes, 1);
  console.Write(ESC "[2;3Hhello" ESC "[1m world\x07");
  EXPECT_EQ(view.refreshes, 2);  // one write, one refresh
  EXPECT_EQ(view.last, console.Cells());
  EXPECT_EQ(view.lastRow, 2);
  EXPECT_EQ(view.lastCol, 14);
  EXPECT_EQ(view.beeps, 1);
  console.Flush();
  EXPECT_EQ(view.refreshes, 2);
  console.ShowCursor(false);
  EXPECT_FALSE(view.lastCursorVisible);
  console.SetView(nullptr);
  console.Write("more");
  EXPECT_EQ(view.refreshes, 3);  // the cursor switched off; nothing after the view left
}

TEST(ConsoleTest, ABatchOfCellWritesIsOneRefreshAtItsEnd) {
  Console console;
  RecordingView view;
  console.SetView(&view);
  {
    const Console::Batch outer(console);
    for (int col = 1; col <= kScreenCols; ++col) console.PutCell(24, col, 'x', 0x70);
    {
      const Console::Batch inner(console);
      console.PutRun(25, 1, "status", 0x70);
      console.SetCursor(25, 7);
    }
    console.Teletype('!');
    console.Flush();  // held: the batch is still open
    EXPECT_EQ(view.refreshes, 1);
  }
  EXPECT_EQ(view.refreshes, 2);
  EXPECT_EQ(view.last, console.Cells());
  EXPECT_EQ(view.lastRow, 25);
  EXPECT_EQ(view.lastCol, 8);
  { const Console::Batch nothing(console); }
  EXPECT_EQ(view.refreshes, 2) << "a batch that changed nothing draws nothing";
}

}  // namespace
}  // namespace tempora
