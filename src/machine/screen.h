#pragma once
// The PC text screen as a value: 80x25 cells of a CP437 character byte and an
// attribute byte (bits 0-3 foreground, 4-6 background, 7 blink).
#include <array>
#include <cstdint>
#include <string>

namespace tempora {

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenCols * kScreenRows;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Screen {
  std::array<Cell, kScreenCells> cells{};

  // 1-based row and column.
  Cell& at(int row, int col) { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kScreenCols + (col - 1)]; }

  // Rows first..last as text, one line per row, trailing blanks kept off.
  std::string text_dump(int first = 1, int last = kScreenRows) const;
  // Rows first..last as attribute bytes in hex, two digits per cell, blank-separated.
  std::string attr_dump(int first = 1, int last = kScreenRows) const;

  friend bool operator==(const Screen&, const Screen&) = default;
};

// A saved copy of the 2000 cells, as the screen-save routine takes it.
using ScreenImage = Screen;

}  // namespace tempora
