// What the console driver does with each sequence: cells and cursor after a
// few bytes written to a fresh console (80x25, text window rows 1-23).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/console.h"

// Feeds escape sequences and control bytes to a console, then checks the cursor, the current
// attribute and chosen cells. Table rows go through RunCases, which builds a new Console for each,
// so no colour, cursor or saved position carries over from one case to the next; the split-write
// test drives its own Console because it needs several Write calls. Rows and columns count from 1.
// An attribute byte holds the foreground in its low four bits, the background in bits 4 to 6 and
// blink in bit 7, so 0x47 is light grey on red.
#define ESC "\x1b"

namespace tempora {
namespace {

struct CellCheck {
  int row, col;
  char ch;
  std::uint8_t attr;
};

// The bytes are a std::string so that a case can hold a NUL if it gives the length. The attribute
// comes last with a default, so rows that end in 0x07 leave it out.
struct SequenceCase {
  const char* name;
  std::string bytes;
  int row, col;  // cursor afterwards
  std::vector<CellCheck> cells;
  std::uint8_t attr = 0x07;  // current attribute afterwards
};

// The checks are EXPECTs, so one wrong cell does not hide the others; the two traces name the case
// and the cell that failed.
void RunCases(const std::vector<SequenceCase>& cases) {
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    // Set before the write, since several cases rest on rows 24 and 25 being outside the window:
    // CUD 50 from row 20 ends on row 23, not 25.
    console.SetWindow(1, 23);
    console.Write(c.bytes);
    EXPECT_EQ(console.CursorRow(), c.row);
    EXPECT_EQ(console.CursorCol(), c.col);
    EXPECT_EQ(console.Attribute(), c.attr);
    for (const CellCheck& cell : c.cells) {
      SCOPED_TRACE("cell " + std::to_string(cell.row) + "," + std::to_string(cell.col));
      // The cast matters for high bytes: where char is signed, '\xc9' is -55 and would not equal
      // the cell's 201.
      EXPECT_EQ(console.Cells().at(cell.row, cell.col).ch, static_cast<std::uint8_t>(cell.ch));
      EXPECT_EQ(console.Cells().at(cell.row, cell.col).attr, cell.attr);
    }
  }
}

// CUP addresses the whole screen, while CUU and CUD starting inside the window stop at its edge. A
// printed character moves the cursor on by one, so X at column 10 leaves it at 11. In the case
// with 18 parameters the first two still count, giving row 1, column 2.
TEST(AnsiInterpreterTest, CursorPositioning) {
  RunCases({
      {"CUP row;col", ESC "[5;10HX", 5, 11, {{5, 10, 'X', 0x07}}},
      {"HVP is CUP", ESC "[7;3fX", 7, 4, {{7, 3, 'X', 0x07}}},
      {"CUP defaults to home", ESC "[5;5H" ESC "[H", 1, 1, {}},
      {"CUP missing column", ESC "[4H", 4, 1, {}},
      {"CUP missing row", ESC "[;9H", 1, 9, {}},
      {"CUP zero is one", ESC "[0;0H", 1, 1, {}},
      {"CUP clamps to the screen", ESC "[99;200H", 25, 80, {}},
      {"CUP reaches the status rows", ESC "[24;1HS", 24, 2, {{24, 1, 'S', 0x07}}},
      {"CUU", ESC "[10;10H" ESC "[3A", 7, 10, {}},
      {"CUU stops at the window top", ESC "[3;10H" ESC "[9A", 1, 10, {}},
      {"CUD", ESC "[10;10H" ESC "[B", 11, 10, {}},
      {"CUD stops at the window bottom", ESC "[20;10H" ESC "[50B", 23, 10, {}},
      {"CUD below the window stops at the screen bottom", ESC "[24;1H" ESC "[5B", 25, 1, {}},
      {"CUF", ESC "[10;10H" ESC "[5C", 10, 15, {}},
      {"CUF stops at column 80", ESC "[10;10H" ESC "[500C", 10, 80, {}},
      {"CUB default 1", ESC "[10;10H" ESC "[D", 10, 9, {}},
      {"CUB stops at column 1", ESC "[10;10H" ESC "[99D", 10, 1, {}},
      {"CUB zero moves one", ESC "[10;10H" ESC "[0D", 10, 9, {}},
      {"save and restore",
       ESC "[12;34H" ESC "[s" ESC "[1;1Hab" ESC "[uZ",
       12,
       35,
       {{12, 34, 'Z', 0x07}}},
      {"restore with nothing saved homes", ESC "[9;9H" ESC "[u", 1, 1, {}},
      {"huge parameter is capped, not wrapped", ESC "[99999999999999999999;5H", 25, 5, {}},
      {"more than 16 parameters are ignored",
       ESC "[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18H",
       1,
       2,
       {}},
  });
}

TEST(AnsiInterpreterTest, Erasing) {
  // The rows get 79 characters, not 80, because a character in column 80 would wrap the cursor
  // onto the next line. Row 24 holds text outside the window, to show that ED 2 leaves it alone.
  const std::string fill =
      ESC "[1;1H" + std::string(79, 'x') + ESC "[2;1H" + std::string(79, 'y') + ESC "[24;1Hstatus";
  // Erased cells become blanks in the current attribute, not in 0x07: after 44 they are 0x17,
  // after 41 they are 0x47. EL includes the cursor's own cell and runs to column 80, so from
  // column 70 it leaves 69 as it was.
  RunCases({
      {"ED 2 clears the window and homes",
       fill + ESC "[44m" ESC "[2J",
       1,
       1,
       {{1, 1, ' ', 0x17}, {23, 80, ' ', 0x17}, {24, 1, 's', 0x07}},
       0x17},
      {"EL from the cursor",
       fill + ESC "[1;5H" ESC "[K",
       1,
       5,
       {{1, 4, 'x', 0x07}, {1, 5, ' ', 0x07}, {1, 79, ' ', 0x07}, {2, 1, 'y', 0x07}}},
      {"EL 0 is EL", fill + ESC "[1;5H" ESC "[0K", 1, 5, {{1, 4, 'x', 0x07}, {1, 5, ' ', 0x07}}},
      {"EL uses the current background",
       fill + ESC "[2;70H" ESC "[41m" ESC "[K",
       2,
       70,
       {{2, 69, 'y', 0x07}, {2, 70, ' ', 0x47}, {2, 80, ' ', 0x47}},
       0x47},
  });
}

// ANSI counts red as 1 and blue as 4, the PC the other way round, so 31;44 gives foreground 4 on
// background 1, 0x14. Reverse swaps the two colours before bold is added: 31;42 is 0x24, swapped
// 0x42, and bold makes it 0x4A. Concealed drops the bold bit as well, or the text would show as
// bright blue on blue.
TEST(AnsiInterpreterTest, GraphicRendition) {
  // An unknown parameter is skipped by itself and does not spoil the sequence: after 4, 22, 38 and
  // 99 the 32 still sets green.
  RunCases({
      {"reset", ESC "[1;5;31;42m" ESC "[0mA", 1, 2, {{1, 1, 'A', 0x07}}},
      {"empty SGR resets", ESC "[1;31m" ESC "[mA", 1, 2, {{1, 1, 'A', 0x07}}},
      {"bold", ESC "[1mA", 1, 2, {{1, 1, 'A', 0x0F}}, 0x0F},
      {"blink", ESC "[5mA", 1, 2, {{1, 1, 'A', 0x87}}, 0x87},
      {"ANSI colour order becomes the PC's", ESC "[31;44mA", 1, 2, {{1, 1, 'A', 0x14}}, 0x14},
      {"every foreground",
       ESC "[30mA" ESC "[31mB" ESC "[32mC" ESC "[33mD" ESC "[34mE" ESC "[35mF" ESC "[36mG" ESC
           "[37mH",
       1,
       9,
       {{1, 1, 'A', 0x00},
        {1, 2, 'B', 0x04},
        {1, 3, 'C', 0x02},
        {1, 4, 'D', 0x06},
        {1, 5, 'E', 0x01},
        {1, 6, 'F', 0x05},
        {1, 7, 'G', 0x03},
        {1, 8, 'H', 0x07}}},
      {"bright yellow on blue", ESC "[1;33;44mA", 1, 2, {{1, 1, 'A', 0x1E}}, 0x1E},
      {"reverse swaps", ESC "[31;42;7mA", 1, 2, {{1, 1, 'A', 0x42}}, 0x42},
      {"bold stays on the shown foreground under reverse",
       ESC "[1;31;42;7mA",
       1,
       2,
       {{1, 1, 'A', 0x4A}},
       0x4A},
      {"concealed shows the background", ESC "[1;37;44;8mA", 1, 2, {{1, 1, 'A', 0x11}}, 0x11},
      {"colours kept across bold", ESC "[32m" ESC "[1mA", 1, 2, {{1, 1, 'A', 0x0A}}, 0x0A},
      {"unknown parameters ignored", ESC "[4;22;38;99;32mA", 1, 2, {{1, 1, 'A', 0x02}}, 0x02},
  });
}

// Tab stops are columns 1, 9, 17 and so on. After "ab" the cursor is in column 3, so TAB fills 3
// to 8 with blanks in the current attribute and X lands in 9; from column 9 it goes on to 17.
TEST(AnsiInterpreterTest, ControlBytes) {
  // In the lone ESC case the first ESC and X take columns 1 and 2, the second ESC shows in 3, and
  // the third starts a real sequence that moves the cursor from 4 to 6. In the CR case the return
  // acts at once, then 2C moves from column 1 to 3, where X overwrites the c.
  RunCases({
      {"CR", "abc\rX", 1, 2, {{1, 1, 'X', 0x07}, {1, 2, 'b', 0x07}}},
      {"LF moves down only", "abc\nX", 2, 5, {{2, 4, 'X', 0x07}}},
      {"BS moves back without erasing", "abc\x08", 1, 3, {{1, 3, 'c', 0x07}}},
      {"BS stops at column 1", "\x08\x08", 1, 1, {}},
      {"TAB writes blanks to the next stop",
       "ab\x1b[41m\tX",
       1,
       10,
       {{1, 3, ' ', 0x47}, {1, 8, ' ', 0x47}, {1, 9, 'X', 0x47}},
       0x47},
      {"TAB on a stop goes a full stop", "12345678\tX", 1, 18, {{1, 17, 'X', 0x07}}},
      {"BEL leaves the screen alone", "a\x07", 1, 2, {{1, 2, ' ', 0x07}}},
      {"other controls show their glyph",
       std::string("\x01\x02\x00\x0c\x1a\x7f", 6),
       1,
       7,
       {{1, 1, 1, 0x07},
        {1, 2, 2, 0x07},
        {1, 3, 0, 0x07},
        {1, 4, 12, 0x07},
        {1, 5, 26, 0x07},
        {1, 6, 127, 0x07}}},
      {"high bytes are CP437 characters",
       "\xc9\xcd\xbb",
       1,
       4,
       {{1, 1, '\xc9', 0x07}, {1, 3, '\xbb', 0x07}}},
      {"a lone ESC is shown and the next byte taken as it is",
       ESC "X" ESC ESC "[2C",
       1,
       6,
       {{1, 1, 27, 0x07}, {1, 2, 'X', 0x07}, {1, 3, 27, 0x07}}},
      {"CR inside a sequence acts, the sequence goes on",
       "abc" ESC "[\r2CX",
       1,
       4,
       {{1, 3, 'X', 0x07}}},
  });
}

// A dropped sequence is swallowed whole, so the A after it lands where the cursor already was.
// Inside quotes neither the semicolon nor the H ends the sequence; the p after them does. The high
// byte goes with its sequence and is not shown; its literal is split because A is a hex digit and
// would join the escape.
TEST(AnsiInterpreterTest, SequencesThatAreDropped) {
  RunCases({
      {"unknown final", ESC "[5;5ZA", 1, 2, {{1, 1, 'A', 0x07}}},
      {"intermediate byte", ESC "[5 qA", 1, 2, {{1, 1, 'A', 0x07}}},
      {"private mode other than wrap", ESC "[?25lA", 1, 2, {{1, 1, 'A', 0x07}}},
      {"private CUP", ESC "[?5;5HA", 1, 2, {{1, 1, 'A', 0x07}}},
      {"key reassignment with a quoted text",
       ESC "[0;68;\"dir;H\";13pA",
       1,
       2,
       {{1, 1, 'A', 0x07}}},
      {"an unclosed quote ends at the line end", ESC "[\"abc\r\nA", 2, 2, {{2, 1, 'A', 0x07}}},
      {"high byte inside a sequence drops it",
       ESC "[5\xc9"
           "A",
       1,
       2,
       {{1, 1, 'A', 0x07}}},
  });
}

TEST(AnsiInterpreterTest, ASequenceSplitAcrossWritesStillActs) {
  Console console;
  // The cuts fall after ESC, between the digits of 12 and of 40, and inside 31. The console must
  // keep the half-read number between writes: "1" then "2;" has to give row 12.
  for (const char* part : {ESC, "[1", "2;", "4", "0H", ESC "[3", "1mR"}) console.Write(part);
  EXPECT_EQ(console.Cells().at(12, 40), (Cell{'R', 0x04}));
  EXPECT_EQ(console.CursorCol(), 41);
}

}  // namespace
}  // namespace tempora
