// Delay: 18 timer ticks a unit, cut short by a local key.
#include <gtest/gtest.h>

#include "harness/manual_clock.h"
#include "harness/scripted_keyboard.h"
#include "machine/clock.h"

namespace tempora::test {
namespace {

// Checks how far Delay moves a ManualClock, so no test waits in real time. A unit is 18 ticks of
// the PC timer, each 65536 counts at 1193182 Hz.
constexpr double kUnit = 18 * 65536.0 / 1193182.0;  // about 0.989 s

TEST(DelayTest, Units) {
  struct Case {
    const char* name;
    int units;
    double elapsed;
  };
  const Case cases[] = {{"zero returns at once", 0, 0},
                        {"negative returns at once", -3, 0},
                        {"one unit is 18 ticks", 1, kUnit},
                        {"five units", 5, 5 * kUnit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    const double start = clock.Time();
    Delay(clock, c.units);
    EXPECT_NEAR(clock.Time() - start, c.elapsed, 1e-9);
    // The whole delay is one wait, even for five units; zero and negative units make none.
    EXPECT_EQ(clock.WaitCount(), c.units > 0 ? 1 : 0);
  }
  EXPECT_NEAR(kUnit, 0.98865, 1e-4);
}

TEST(DelayTest, ALocalKeyEndsItEarlyAndStaysToBeRead) {
  ManualClock clock;
  ScriptedKeyboard keys(&clock);
  keys.PressAfter(1.5, "x");
  const double start = clock.Time();
  // Three units last about 2.97 seconds, so the key at 1.5 comes first. Delay notices it without
  // taking it.
  Delay(clock, 3, &keys);
  EXPECT_NEAR(clock.Time() - start, 1.5, 1e-9);
  EXPECT_EQ(keys.ReadKey(), "x");
}

}  // namespace
}  // namespace tempora::test
