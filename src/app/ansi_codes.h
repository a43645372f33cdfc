#pragma once
// The escape sequences the bank and the games write for ANSI callers: the
// colours of their texts and the cursor moves in front of them.
#include <string>
#include <string_view>

namespace tempora {

namespace colour {
inline constexpr std::string_view BrightRed = "\x1b[0;1;31m";
inline constexpr std::string_view BrightGreen = "\x1b[0;1;32m";
inline constexpr std::string_view BrightYellow = "\x1b[0;1;33m";
inline constexpr std::string_view BrightMagenta = "\x1b[0;1;35m";
inline constexpr std::string_view BrightCyan = "\x1b[0;1;36m";
inline constexpr std::string_view BrightWhite = "\x1b[0;1;37m";
}  // namespace colour

// ESC "[" row ";" col "H", the numbers without a leading blank.
inline std::string CursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// Column 1 of `row`.
inline std::string RowCursor(int row) { return CursorTo(row, 1); }

}  // namespace tempora
