#pragma once
// Typed amounts: the number at the start of a text (leading blanks skipped, an
// optional sign, digits, an optional decimal fraction, an optional exponent)
// up to the first other character, rounded to the nearest whole number with
// halves going to the even neighbour. No digits gives 0. A value beyond 16
// bits is clamped to -32768..32767, so the limits that follow refuse it.
#include <cstdint>
#include <string_view>

namespace tempora {

// The value of the leading number of `text`, unrounded (0 when there is none).
double LeadingNumber(std::string_view text);

std::int16_t ReadAmount(std::string_view text);

}  // namespace tempora
