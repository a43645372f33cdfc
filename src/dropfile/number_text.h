#pragma once
// Numbers in text drop files: reading them the way the BBSes' own programs
// read them (a decimal literal at the start of the text, rounded half to
// even) and writing them back.
#include <cstdint>
#include <string>
#include <string_view>

namespace tempora {

// The decimal literal at the start of `text`: leading blanks skipped, an
// optional sign, digits, an optional point and fraction, an optional
// exponent; parsing stops at the first other character. No digits gives 0.
// A literal too large for a double gives an infinity.
double ParseNumber(std::string_view text);

// ParseNumber rounded to the nearest whole number, halves to the even
// neighbour, and stored in the field's width. A value outside the width
// throws Fault(err::Overflow, location).
std::int16_t ParseInt16(std::string_view text, int location);
std::int32_t ParseInt32(std::string_view text, int location);

// Rounds `value` half to even into 16 or 32 bits; throws Fault(err::Overflow,
// location) when it does not fit.
std::int16_t RoundToInt16(double value, int location);
std::int32_t RoundToInt32(double value, int location);

// Decimal digits, a minus sign before a negative value; with `leadingBlank`
// a value that is not negative gets one blank in front instead.
std::string NumberText(std::int64_t value, bool leadingBlank = false);

}  // namespace tempora
