#include "colour.h"

#include <array>

#include "display/display.h"

namespace tempora {
namespace {

// Foreground fragments after ESC, by PC colour number; any other number shows
// as bright white.
constexpr auto kForeFragments = std::to_array<std::string_view>({
    "[0;30;",
    "[0;34;",
    "[0;32;",
    "[0;36;",
    "[0;31;",
    "[0;35;",
    "[0;33;",
    "[0;37;",
    "[1;30;",
    "[1;34;",
    "[1;32;",
    "[1;36;",
    "[1;31;",
    "[1;35;",
    "[1;33;",
    "[1;37;",
});

// Background fragments, by PC background number; any other number is black.
constexpr auto kBackFragments = std::to_array<std::string_view>({
    "40m",
    "44m",
    "42m",
    "46m",
    "41m",
    "45m",
    "43m",
    "47m",
});

constexpr int kBrightWhite = 15;
constexpr int kBlack = 0;
constexpr std::size_t kIntensityDigit = 2;  // 0-based position of the digit in the prefix

}  // namespace

ColourFragments Display::ColourSequence(int fore, int back) {
  const auto fg = (fore >= 0 && fore < 16) ? kForeFragments[fore] : kForeFragments[kBrightWhite];
  const auto bg = (back >= 0 && back < 8) ? kBackFragments[back] : kBackFragments[kBlack];
  return {"\x1b" + std::string(fg), std::string(bg)};
}

std::string ColourPrefix(int fore, int back, bool monochrome) {
  const auto fragments = monochrome ? Display::ColourSequence(kBrightWhite, kBlack)
                                    : Display::ColourSequence(fore, back);
  return fragments.fore + fragments.back;
}

void MarkBlink(std::string& styled, int colour) {
  if (styled.size() < kColourPrefixLength) return;
  if (colour >= 8 && colour <= kBrightWhite) {
    styled.insert(0, styled, 0, kColourPrefixLength);
    styled[kColourPrefixLength + kIntensityDigit] = '5';
  } else {
    styled[kIntensityDigit] = '5';
  }
}

}  // namespace tempora
