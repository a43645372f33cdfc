#pragma once
// Numbers as the door's texts show them.
#include <string>
#include <string_view>

namespace tempora {

// A number as the door's messages write it: a blank before a value that is
// not negative, a minus sign before a negative one; whole values without a
// decimal point, other values with up to seven significant digits.
std::string NumText(double value);
// The same without the leading blank (row and column numbers inside cursor
// sequences).
std::string TrimmedNumText(double value);

// The number right-aligned in a mask of "#" digit positions; a "," in the
// mask groups thousands. A number too wide for the mask is shown whole with
// "%" in front.
std::string MaskedNumber(long value, std::string_view mask);

}  // namespace tempora
