#pragma once
// How the console's 25 rows fit the sysop's terminal, and what of them is
// left on it when the view ends.
//
// A terminal of 25 rows or more shows the console as it is. One of 24 rows
// (most terminals' default) shows the 23 text rows as they are and folds the
// two sysop rows into its last row: columns 1-69 of row 24 (node, line,
// caller, door) and columns 70-80 of row 25 (minutes left and the clock), so
// the sysop still sees who is on and how long they have. Anything smaller
// shows a notice until it is enlarged.
#include <string>

#include "machine/screen.h"

namespace tempora {

// Console rows shown on a terminal of `rows` x `cols`: 25, 24 (folded) or 0
// when it is too small.
int ShownRows(int rows, int cols);

// The console cell drawn at terminal row `row`, column `col` (1-based) when
// `shownRows` rows are shown.
const Cell& ShownCell(const Screen& screen, int shownRows, int row, int col);

// The terminal row that shows console row `consoleRow`.
int ShownRow(int shownRows, int consoleRow);

// What a terminal too small for the console shows instead: short lines
// separated by "\n", so that a narrow terminal need not wrap them.
std::string TooSmallNotice(int rows, int cols);

// The text rows (1-23) as plain UTF-8 lines, blank rows above and below the
// text left out and each line's trailing blanks cut: what the door showed
// last, for the terminal it gives back.
std::string LastTextRows(const Screen& screen);

}  // namespace tempora
