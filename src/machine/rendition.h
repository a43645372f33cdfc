#pragma once
// The text attribute as the console driver builds it from SGR parameters:
// the colours and flags are kept apart so that reverse and conceal can be
// switched on and off again without losing the colours underneath.
#include <cstdint>

namespace tempora {

struct Rendition {
  std::uint8_t foreground = 7;  // PC colour 0-7
  std::uint8_t background = 0;  // PC colour 0-7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool conceal = false;

  // The PC attribute byte the cells get.
  std::uint8_t Attribute() const {
    std::uint8_t fg = reverse ? background : foreground;
    const std::uint8_t bg = reverse ? foreground : background;
    if (conceal) return static_cast<std::uint8_t>((blink ? 0x80 : 0) | bg << 4 | bg);
    if (bold) fg |= 8;
    return static_cast<std::uint8_t>((blink ? 0x80 : 0) | bg << 4 | fg);
  }

  // A rendition that gives back `attr` exactly.
  static Rendition FromAttribute(std::uint8_t attr) {
    Rendition r;
    r.foreground = attr & 7;
    r.bold = (attr & 8) != 0;
    r.background = (attr >> 4) & 7;
    r.blink = (attr & 0x80) != 0;
    return r;
  }

  friend bool operator==(const Rendition&, const Rendition&) = default;
};

}  // namespace tempora
