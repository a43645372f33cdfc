#include "app/read_amount.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tempora {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits starting at `pos`.
std::size_t DigitRun(std::string_view text, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < text.size() && IsDigit(text[pos + n])) ++n;
  return n;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const std::size_t start = pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t whole = DigitRun(text, pos);
  pos += whole;
  std::size_t fraction = 0;
  if (pos < text.size() && text[pos] == '.') {
    fraction = DigitRun(text, pos + 1);
    pos += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  // An exponent counts only when digits follow its letter (and sign).
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' ||
                            text[pos] == 'd')) {
    std::size_t p = pos + 1;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    const std::size_t digits = DigitRun(text, p);
    if (digits > 0) {
      // strtod reads 'E' only; the number is rebuilt in that form. Exponents
      // are capped while read so that a long run of digits cannot overflow.
      std::string number(text.substr(start, pos - start));
      std::string exponent(text.substr(pos + 1, p - pos - 1));
      const std::string_view expDigits = text.substr(p, digits);
      std::size_t skip = 0;
      while (skip + 1 < expDigits.size() && expDigits[skip] == '0') ++skip;
      const std::string_view significant = expDigits.substr(skip);
      exponent += significant.size() > 5 ? std::string("99999") : std::string(significant);
      return std::strtod((number + "E" + exponent).c_str(), nullptr);
    }
  }
  return std::strtod(std::string(text.substr(start, pos - start)).c_str(), nullptr);
}

std::int16_t ReadAmount(std::string_view text) {
  const double value = std::nearbyint(LeadingNumber(text));  // halves to even
  if (value < -32768.0) return -32768;
  if (value > 32767.0) return 32767;
  return static_cast<std::int16_t>(value);
}

}  // namespace tempora
