#pragma once
// The colour fragments sent to ANSI callers and the blink marking of a styled
// text. Pure functions over tables; no output.
#include <string>
#include <string_view>

namespace tempora {

// A complete colour prefix, ESC "[" intensity ";3" colour ";4" colour "m", is
// always this long; the blink marking edits it by position.
inline constexpr std::size_t kColourPrefixLength = 10;

// The 10-character colour prefix of (fore, back). A monochrome caller gets
// bright white on black whatever is asked for.
std::string ColourPrefix(int fore, int back, bool monochrome);

// Makes the text that starts with the colour prefix of `colour` blink: the
// intensity digit becomes "5". For a bright colour (8 to 15) the prefix is
// doubled first and the copy is changed, so that the terminal sees bright and
// then blink (ANSI terminals drop the bold attribute when "5" replaces "1", so
// the doubled prefix keeps both). Any other colour number, even one that shows
// as bright white, only has its digit replaced.
void MarkBlink(std::string& styled, int colour);

}  // namespace tempora
