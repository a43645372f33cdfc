#pragma once
// The pieces every game text is built from: the escape character, the
// cursor sequences, the colour sequences, and whole numbers the way the bank
// writes them into messages (a blank before a value that is not negative).
#include <string>
#include <string_view>

#include "display/number_text.h"

namespace tempora::game_text {

inline constexpr std::string_view Esc = "\x1b";
inline constexpr std::string_view BrightRed = "\x1b[0;1;31m";
inline constexpr std::string_view BrightGreen = "\x1b[0;1;32m";
inline constexpr std::string_view BrightYellow = "\x1b[0;1;33m";
inline constexpr std::string_view BrightWhite = "\x1b[0;1;37m";

// " 5", " 0", "-3"
inline std::string Num(int value) { return NumText(value); }

// ESC "[" row ";" column "H", the numbers without a leading blank.
inline std::string Cursor(int row, int col) {
  return std::string(Esc) + "[" + TrimmedNumText(row) + ";" + TrimmedNumText(col) + "H";
}

// Column 1 of `row`.
inline std::string Row(int row) { return Cursor(row, 1); }

}  // namespace tempora::game_text
