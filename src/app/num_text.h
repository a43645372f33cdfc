#pragma once
// Numbers as the bank writes them into its texts: a blank before a value that
// is not negative, a minus sign before a negative one, whole values without a
// decimal point, other values with up to seven significant digits.
#include <string>

namespace tempora {

std::string NumText(double value);
// The same without the leading blank (row and column numbers inside cursor
// sequences).
std::string TrimmedNumText(double value);

}  // namespace tempora
