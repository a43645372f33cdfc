#pragma once
// Small machine-level routines: version and multitasker checks, the file
// test, the large-letter banner, the local backspace and attribute bytes.
#include <cstdint>
#include <string_view>

namespace tempora {

class Console;

// The system reads as DOS 7.0; no multitasker is present.
void DosVersion(int& major, int& minor);
void DesqviewVersion(int& major, int& minor);
void WindowsVersion(int& major, int& minor);

// -1 when the file exists and can be opened for reading, else 0. An empty
// name gives 0; the name counts up to its first NUL.
int FileExists(std::string_view name);

// Draws `text` (codes 0-127) in 8x8 glyphs at row, col; set dots get the
// first byte of `fill` (219 when empty) in `attr`, clear dots are left alone.
void BigBanner(Console& console, std::string_view text, std::string_view fill, int row, int col,
               std::uint8_t attr);

// Moves the local cursor one cell left (or to column 80 of the row above),
// blanks that cell with a teletype write, and reports the blanked cell.
void LocalBackspace(Console& console, int& row, int& col);

std::uint8_t MakeAttribute(int foreground, int background);
void SplitAttribute(int& foreground, int& background, std::uint8_t attribute);

}  // namespace tempora
