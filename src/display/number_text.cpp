#include "number_text.h"

namespace tempora {
namespace {

std::string GroupThousands(long value) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string NumText(long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string MaskedNumber(long value, std::string_view mask) {
  const bool grouped = mask.find(',') != std::string_view::npos;
  std::string text = grouped ? GroupThousands(value) : std::to_string(value);
  if (text.size() > mask.size()) return "%" + text;
  return std::string(mask.size() - text.size(), ' ') + text;
}

}  // namespace tempora
