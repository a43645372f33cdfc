#pragma once
// The PC's character set (code page 437) as Unicode, glyphs of the control
// codes included, for showing cells on a Unicode terminal.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tempora {

extern const std::array<char32_t, 256> kCp437ToUnicode;

// CP437 bytes as UTF-8 text.
std::string Cp437ToUtf8(std::string_view bytes);
// The CP437 byte that shows `codePoint` as a character, if there is one: the
// one way back from Unicode for every reader of UTF-8. The control positions
// (0-31, 127) have none: typed, they would act as controls rather than show
// their glyphs.
std::optional<unsigned char> UnicodeToCp437(char32_t codePoint);
// UTF-8 text as CP437 bytes: ASCII as itself, a character that the PC has
// in its upper half as that byte, anything else (and every byte of a broken
// sequence) as "?".
std::string Utf8ToCp437(std::string_view text);

}  // namespace tempora
