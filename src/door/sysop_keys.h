#pragma once
// The sysop's keys at a framework prompt: time and level adjustments, the
// drop-file toggles, the help line, the local display, chat, shell and the
// end of the session. InputLine hands each local key's code here.
#include <cstdint>

namespace tempora {

class Door;

// Applies the key with code `keyCode` (an extended key is its scan code *
// 256); codes without a row in the table do nothing.
void ApplySysopKey(Door& door, std::int16_t keyCode);

// F9: the local display switched off, or on again.
void ToggleLocalDisplay(Door& door);

// A sysop adjustment as the 16-bit field it is stored in. The adjustments
// have no limits, but one beyond 16 bits is the overflow error that ends the
// session with an error report.
std::int16_t SysopAdjusted(int value);

}  // namespace tempora
