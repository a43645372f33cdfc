#include "app/read_amount.h"

#include <algorithm>

#include "dropfile/number_text.h"

namespace tempora {

std::int16_t ReadAmount(std::string_view text) {
  // Clamped before rounding: every value outside the range rounds to its end.
  const double value = std::clamp(ParseNumber(text), -32768.0, 32767.0);
  return RoundToInt16(value, 0);
}

}  // namespace tempora
