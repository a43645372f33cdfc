#pragma once
// Numbers as the door's texts show them.
#include <string>
#include <string_view>

namespace tempora {

// A blank (or the minus sign) before the digits.
std::string NumText(long value);

// The number right-aligned in a mask of "#" digit positions; a "," in the
// mask groups thousands. A number too wide for the mask is shown whole with
// "%" in front.
std::string MaskedNumber(long value, std::string_view mask);

}  // namespace tempora
