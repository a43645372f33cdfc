/*
 * Converts between decimal text and whole numbers without ever rejecting text for its form: what
 * cannot be read as a number counts as 0, and only a value outside the target width throws.
 * ParseNumber produces a double, RoundChecked rounds it and tests the range, and the 16-bit and
 * 32-bit functions narrow the result.
 */
#include "dropfile/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "machine/fault.h"

namespace tempora {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits starting at `pos`.
std::size_t DigitRun(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - pos;
}

// Rounds half to even without depending on the floating-point environment.
double RoundHalfEven(double value) {
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd) gives -2.
  // An infinity also arrives here, since its diff is NaN, and leaves unchanged for the range check
  // to refuse.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

double RoundChecked(double value, double low, double high, int location) {
  // NaN cannot come out of ParseNumber, but a caller may pass one.
  if (!(value == value)) throw Fault(err::Overflow, location, "number out of range");
  double rounded = RoundHalfEven(value);
  // The limits apply to the rounded value: 32767.4 passes as 32767, while 32767.5 becomes 32768
  // and throws.
  if (rounded < low || rounded > high) throw Fault(err::Overflow, location, "number out of range");
  return rounded;
}

}  // namespace

double ParseNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // The literal starts after the sign because from_chars accepts no leading plus; the sign is
  // applied on return.
  const std::size_t start = pos;
  std::size_t intDigits = DigitRun(text, pos);
  pos += intDigits;
  std::size_t fracDigits = 0;
  if (pos < text.size() && text[pos] == '.') {
    fracDigits = DigitRun(text, pos + 1);
    // A point needs a digit on at least one side, so "5." and ".5" are numbers and a lone "." is
    // not.
    if (intDigits > 0 || fracDigits > 0) pos += 1 + fracDigits;
  }
  if (intDigits == 0 && fracDigits == 0) return 0.0;
  // An exponent counts only when digits follow it ("1e" reads as 1).
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t expPos = pos + 1;
    if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) ++expPos;
    std::size_t expDigits = DigitRun(text, expPos);
    if (expDigits > 0) pos = expPos + expDigits;
  }
  std::string literal(text.substr(start, pos - start));
  double value = 0.0;
  auto result = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  // from_chars reports overflow and underflow with the same code and leaves value untouched, so
  // the text decides: 1e999 becomes infinity, 1e-999 becomes 0. A mantissa of zeros stays 0
  // whatever its exponent.
  if (result.ec == std::errc::result_out_of_range) {
    // Too large gives infinity (a range error later); too small is zero.
    bool huge = false;
    std::size_t e = literal.find_first_of("eE");
    std::string_view mantissa = std::string_view(literal).substr(0, e);
    bool mantissaZero = mantissa.find_first_not_of("0.") == std::string_view::npos;
    if (!mantissaZero) huge = e == std::string::npos || literal.find('-', e) == std::string::npos;
    value = huge ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

std::int16_t RoundToInt16(double value, int location) {
  // The cast relies on the range check before it, since converting a double that does not fit is
  // undefined.
  return static_cast<std::int16_t>(RoundChecked(value, -32768.0, 32767.0, location));
}

std::int32_t RoundToInt32(double value, int location) {
  return static_cast<std::int32_t>(RoundChecked(value, -2147483648.0, 2147483647.0, location));
}

std::int16_t ParseInt16(std::string_view text, int location) {
  return RoundToInt16(ParseNumber(text), location);
}

std::int32_t ParseInt32(std::string_view text, int location) {
  return RoundToInt32(ParseNumber(text), location);
}

std::string NumberText(std::int64_t value, bool leadingBlank) {
  std::string digits = std::to_string(value);
  // Zero gets the blank too: 0 gives " 0", -7 gives "-7".
  if (leadingBlank && value >= 0) digits.insert(digits.begin(), ' ');
  return digits;
}

}  // namespace tempora
