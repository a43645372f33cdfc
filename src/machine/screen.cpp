/*
 * Turns a range of screen rows into plain text or hex attributes. Both dumps clamp the range
 * first, so one that lies wholly off the screen gives an empty string.
 */
#include "machine/screen.h"

#include <algorithm>

namespace tempora {

namespace {

void ClampRows(int& first, int& last) {
  first = std::max(first, 1);
  last = std::min(last, kScreenRows);
}

}  // namespace

std::string Screen::text_dump(int first, int last) const {
  ClampRows(first, last);
  std::string out;
  for (int row = first; row <= last; ++row) {
    std::string line;
    for (int col = 1; col <= kScreenCols; ++col) line += static_cast<char>(at(row, col).ch);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

std::string Screen::attr_dump(int first, int last) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  ClampRows(first, last);
  std::string out;
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const std::uint8_t a = at(row, col).attr;
      if (col > 1) out += ' ';
      // High digit first: 0x1F gives "1F".
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace tempora
