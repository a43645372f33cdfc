// Fitting the console's rows to the sysop's terminal and the plain text left
// on it afterwards.
#include "machine/terminal_rows.h"

#include <gtest/gtest.h>

namespace tempora::test {
namespace {

// These tests check which console rows a terminal of a given size shows, which cell lands at each
// place when 25 rows are fitted into 24, and what text is left from a finished screen. They work
// on a Screen filled by hand, with no terminal involved.
TEST(TerminalRows, SizesThatShowTheConsole) {
  struct Case {
    int rows, cols, shown;
  };
  // Extra rows are capped, so 50 gives 25; fewer than 24 rows or 80 columns gives 0, meaning
  // nothing is shown.
  for (const Case& c : {Case{25, 80, 25}, Case{50, 132, 25}, Case{24, 80, 24}, Case{24, 200, 24},
                        Case{23, 80, 0}, Case{20, 80, 0}, Case{25, 79, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    EXPECT_EQ(ShownRows(c.rows, c.cols), c.shown);
  }
}

TEST(TerminalRows, TwentyFourRowsFoldTheStatusRowsAtColumn70) {
  Screen screen;
  for (int col = 1; col <= kScreenCols; ++col) {
    screen.at(24, col).ch = 'a';
    screen.at(25, col).ch = 'b';
  }
  screen.at(10, 75).ch = 't';
  // Columns 69 and 70 sit on either side of the seam: row 24 supplies the first, row 25 the
  // second.
  EXPECT_EQ(ShownCell(screen, 24, 24, 69).ch, 'a');
  EXPECT_EQ(ShownCell(screen, 24, 24, 70).ch, 'b');
  EXPECT_EQ(ShownCell(screen, 24, 24, 80).ch, 'b');
  EXPECT_EQ(ShownCell(screen, 24, 10, 75).ch, 't');
  EXPECT_EQ(ShownCell(screen, 25, 24, 70).ch, 'a');
  EXPECT_EQ(ShownRow(24, 25), 24);
  EXPECT_EQ(ShownRow(24, 23), 23);
  EXPECT_EQ(ShownRow(25, 25), 25);
}

TEST(TerminalRows, LastTextRowsLeaveOutBlankRowsAroundTheTextAndTheStatusRows) {
  Screen screen;
  EXPECT_EQ(LastTextRows(screen), "");
  auto put = [&](int row, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      screen.at(row, static_cast<int>(i) + 1).ch = static_cast<std::uint8_t>(text[i]);
  };
  put(4, "  ERROR!  ");
  put(6, "\x01 File not found  Aborting.......");
  put(23, "last");
  put(24, "status");
  put(25, "help");
  // Rows 7 to 22 are blank, which makes the 16 newlines; byte 1 comes out as its CP437 glyph.
  EXPECT_EQ(LastTextRows(screen),
            std::string("  ERROR!\n\n\u263a File not found  Aborting.......\n") +
                std::string(16, '\n') + "last\n");
}

}  // namespace
}  // namespace tempora::test
