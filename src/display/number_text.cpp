#include "display/number_text.h"

#include <cmath>
#include <cstdio>

namespace tempora {
namespace {

std::string GroupThousands(long value) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string TrimmedNumText(double value) {
  char buffer[48];
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.7G", value);
  }
  std::string text = buffer;
  if (text == "-0") text = "0";
  return text;
}

std::string NumText(double value) {
  std::string text = TrimmedNumText(value);
  return text.front() == '-' ? text : " " + text;
}

std::string MaskedNumber(long value, std::string_view mask) {
  const bool grouped = mask.find(',') != std::string_view::npos;
  std::string text = grouped ? GroupThousands(value) : std::to_string(value);
  if (text.size() > mask.size()) return "%" + text;
  return std::string(mask.size() - text.size(), ' ') + text;
}

}  // namespace tempora
