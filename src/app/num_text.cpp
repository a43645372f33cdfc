/*
 * Turns a double into display text; the form with a leading blank is built on the trimmed one.
 */
#include "app/num_text.h"

#include <cmath>
#include <cstdio>

namespace tempora {

std::string TrimmedNumText(double value) {
  char buffer[48];
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.7G", value);
  }
  std::string text = buffer;
  // Negative zero counts as whole and prints as "-0", so its sign is dropped here.
  if (text == "-0") text = "0";
  return text;
}

std::string NumText(double value) {
  std::string text = TrimmedNumText(value);
  return text.front() == '-' ? text : " " + text;
}

}  // namespace tempora
