/*
 * Maps the console onto the terminal: the count from ShownRows is what ShownCell and ShownRow take
 * as shownRows, while LastTextRows reads the screen directly.
 */
#include "machine/terminal_rows.h"

#include "machine/cp437.h"

namespace tempora {

namespace {

constexpr int kTextRows = 23;
constexpr int kFoldedRows = 24;
// The first column of row 25 that a 24-row terminal shows in its last row.
constexpr int kFoldColumn = 70;

std::string RowText(const Screen& screen, int row) {
  std::string bytes;
  for (int col = 1; col <= kScreenCols; ++col) bytes += static_cast<char>(screen.at(row, col).ch);
  std::string text = Cp437ToUtf8(bytes);
  // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
  // erased; LastTextRows relies on that empty string.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

int ShownRows(int rows, int cols) {
  if (cols < kScreenCols || rows < kFoldedRows) return 0;
  return rows >= kScreenRows ? kScreenRows : kFoldedRows;
}

const Cell& ShownCell(const Screen& screen, int shownRows, int row, int col) {
  // With 24 rows shown, row 24 column 69 comes from console row 24, but column 70 from row 25.
  if (shownRows == kFoldedRows && row == kFoldedRows && col >= kFoldColumn)
    return screen.at(kScreenRows, col);
  return screen.at(row, col);
}

int ShownRow(int shownRows, int consoleRow) {
  return consoleRow > shownRows ? shownRows : consoleRow;
}

std::string TooSmallNotice(int rows, int cols) {
  return "The local console needs a terminal\nof at least 80x24; this one is " +
         std::to_string(cols) + "x" + std::to_string(rows) +
         ".\nThe session goes on: enlarge the\nterminal to see it.";
}

std::string LastTextRows(const Screen& screen) {
  // On a blank screen first runs to 24, past last, so the result is empty.
  int first = 1, last = kTextRows;
  while (first <= last && RowText(screen, first).empty()) ++first;
  while (last >= first && RowText(screen, last).empty()) --last;
  std::string out;
  for (int row = first; row <= last; ++row) out += RowText(screen, row) + "\n";
  return out;
}

}  // namespace tempora
