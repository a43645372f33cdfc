#include "machine/clock.h"

namespace tempora {

// 18 ticks of the PC timer, which runs at 1193182 / 65536 ticks a second.
inline constexpr double kSecondsPerDelayUnit = 18.0 * 65536.0 / 1193182.0;

void Delay(Clock& clock, int units, Keyboard* keyboard) {
  if (units <= 0) return;
  clock.Sleep(units * kSecondsPerDelayUnit, keyboard);
}

}  // namespace tempora
