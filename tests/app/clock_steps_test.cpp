// The wall clock stepped while a caller is on (a daylight-saving change, a
// clock set back or forward by hand or by a time service): the time spent
// in the door, the bank's field time-out and the day's limits do not move
// with it. The manual clock's StepWallClock moves only the date and time
// texts, as such a step moves only the system's wall clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank_test_support.h"

namespace tempora {
namespace {

using banktest::Account;
using banktest::Accounts;
using banktest::Caller;
using banktest::ExpectInOrder;
using banktest::LineOf;
using banktest::Prepare;
using banktest::SeedAccounts;
using test::Session;

constexpr double kStart = 12 * 3600;  // the harness clock's start, 12:00:00

TEST(ClockSteps, TimeSpentAndTimeOutsFollowTheMeasuringClock) {
  struct Case {
    const char* name;
    double step;  // seconds the wall clock moves, 60 s into the session
  };
  const Case cases[] = {
      {"set back 65 seconds", -65},        {"set forward an hour", 3600},
      {"autumn: summer time ends", -3600}, {"spring: summer time begins", 3600},
      {"set back a day", -86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s, {.minutesLeft = 45});
    s.clock.At(kStart + 60, [&] { s.clock.StepWallClock(c.step); });
    // 170 seconds at the menu's field: within its 180, whatever the wall
    // clock says; the caller quits.
    s.line.TypeAt(kStart + 170, "Q");
    s.RunProgram();
    EXPECT_TRUE(s.ErrorLog().empty());
    // Two whole minutes in the door (12:00:00 to 12:02:50).
    EXPECT_EQ(LineOf(*s.ReadFile("DOOR.SYS"), 19), "43");
  }
}

// The day's limits open once per calendar day: a clock set back across
// midnight does not open them a second time.
TEST(ClockSteps, TheDayRollsOverOnceAcrossAStepBackOverMidnight) {
  Session s;
  s.clock.SetTime(23, 59, 0);
  Prepare(s, {.minutesLeft = 300});
  SeedAccounts(s, {Account("Ada Quill", 0, "12-22-2026", 0, 0)});
  const double midnight = 86400;
  s.line.Type("D60\r ");
  s.line.TypeAt(midnight + 30, "D60\r ");
  s.clock.At(midnight + 40, [&] { s.clock.StepWallClock(-65); });  // 23:59:35 again
  s.line.TypeAt(midnight + 50, "D10\r Q");
  s.RunProgram();
  EXPECT_EQ(Accounts(s),
            std::vector<AccountRecord>{Account("Ada Quill", 120, "12-23-2026", 60, -60)});
  ExpectInOrder(s.Sent(),
                {"Your current Balance is 60 minutes.", "Your current Balance is 120 minutes.",
                 "Maximium Deposit-per-day( 60 ) exceeded."});
}

}  // namespace
}  // namespace tempora
