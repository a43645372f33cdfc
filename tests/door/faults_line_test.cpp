// The caller's real line when the caller hangs up: a read that finds the
// line gone marks the carrier lost, and every wait after it must return at
// once, so that the door ends the session instead of sleeping out the field's
// three minutes (found by the soak: a door still running long after its
// caller had hung up, asleep in a poll of no descriptor).
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>

#include "machine/real_clock.h"
#include "machine/stdio_line.h"

namespace tempora {
namespace {

TEST(HungUpLine, AWaitAfterTheReadThatFoundItGoneReturnsAtOnce) {
  const struct {
    const char* name;
    bool readFirst;  // the read, not the carrier test, finds the hang-up
  } cases[] = {{"found by a read", true}, {"found by the carrier test", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    StdioLine line(slave, slave);
    ASSERT_EQ(line.OpenPort(), 0x1954);
    ::close(master);  // the caller hangs up
    if (c.readFirst) {
      EXPECT_EQ(line.ReadPortChar(), 0);
    } else {
      EXPECT_TRUE(line.CarrierDropped());
    }

    RealClock clock;
    const auto start = std::chrono::steady_clock::now();
    clock.WaitForInput(30, &line, nullptr);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 5) << "the wait slept on a line that is gone";
    EXPECT_TRUE(line.CarrierDropped());
    line.ClosePort();
    ::close(slave);
  }
}

}  // namespace
}  // namespace tempora
