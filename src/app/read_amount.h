#pragma once
// Typed amounts: the number at the start of a text, read as every number of
// the program is read (ParseNumber: leading blanks, an optional sign, digits,
// an optional fraction and exponent; no digits gives 0), rounded to the
// nearest whole number with halves going to the even neighbour. A value
// beyond 16 bits is clamped to -32768..32767, so the limits that follow
// refuse it.
#include <cstdint>
#include <string_view>

namespace tempora {

std::int16_t ReadAmount(std::string_view text);

}  // namespace tempora
