/*
 * Formats numbers as text, choosing between whole and fractional forms or padding to the width of
 * a mask.
 */
#include "display/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "dropfile/number_text.h"

namespace tempora {
namespace {

std::string GroupThousands(long value) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  // Commas go in from the right, so positions further left stay valid: 1234567 becomes 1234,567,
  // then 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string TrimmedNumText(double value) {
  // Whole values are written as the drop files write their numbers (a
  // negative zero is a zero).
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    return NumberText(static_cast<std::int64_t>(value));
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.7G", value);
  return buffer;
}

std::string NumText(double value) {
  std::string text = TrimmedNumText(value);
  return text.front() == '-' ? text : " " + text;
}

std::string MaskedNumber(long value, std::string_view mask) {
  const bool grouped = mask.find(',') != std::string_view::npos;
  std::string text = grouped ? GroupThousands(value) : std::to_string(value);
  // With mask "###", 45 becomes " 45" and 1234 becomes "%1234".
  if (text.size() > mask.size()) return "%" + text;
  return std::string(mask.size() - text.size(), ' ') + text;
}

}  // namespace tempora
