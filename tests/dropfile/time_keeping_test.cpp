/*
 * Checks the time arithmetic on minutes of the day, the conversions of time and date texts, and
 * the moment taken from a clock. RecomputeTime is run on a record filled from a table, so each row
 * is independent of the others. The texts are checked with fixed strings and a stopped clock, and
 * a moving clock then puts midnight between two readings.
 */
#include "dropfile/time_keeping.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "test_support.h"

namespace tempora {
namespace {

TEST(RecomputeTime, MinutesUsedAndLeft) {
  struct Case {
    const char* name;
    int atEntry, logon, doorStart, sysopAdjust, now;
    int used, left;
  };
  // Used is now minus logon; left is the entry allowance less the time in the door and the sysop's
  // adjustment, held within 0 to 32767. A negative difference gains 1440: logon 1400 and now 10
  // give 50 used, and door start 1430 gives 20 in the door, so 60 - 20 = 40 left.
  const Case cases[] = {
      {"ten minutes in the door", 60, 600, 610, 0, 620, 20, 50},
      {"sysop took five", 60, 600, 610, 5, 620, 20, 45},
      {"sysop gave five", 60, 600, 610, -5, 620, 20, 55},
      {"never below zero", 10, 600, 610, 0, 700, 100, 0},
      {"door started before midnight", 60, 1400, 1430, 0, 10, 50, 40},
      {"logon before midnight, door after", 60, 1430, 5, 0, 15, 25, 50},
      {"large allowance given more by the sysop", 32699, 0, 0, -100, 0, 0, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord r;
    r.minutesLeftAtEntry = static_cast<std::int16_t>(c.atEntry);
    r.logonMinute = static_cast<std::int16_t>(c.logon);
    r.doorStartMinute = static_cast<std::int16_t>(c.doorStart);
    r.sysopTimeAdjust = static_cast<std::int16_t>(c.sysopAdjust);
    RecomputeTime(r, c.now);
    EXPECT_EQ(r.minutesUsed, c.used);
    EXPECT_EQ(r.minutesLeft, c.left);
  }
}

TEST(TimeTexts, LogonMinuteAndDates) {
  EXPECT_EQ(LogonMinuteFromText("14:05"), 845);
  EXPECT_EQ(LogonMinuteFromText("00:00"), 0);
  EXPECT_EQ(LogonMinuteFromText("9:07"), 9 * 60 + 7);
  EXPECT_EQ(LogonMinuteFromText(""), 0);
  EXPECT_EQ(SlashDateToDash("03/17/95"), "03-17-95");
  // A four-digit year is cut to its last two digits.
  EXPECT_EQ(SlashDateToDash("03/17/1995"), "03-17-95");
  EXPECT_EQ(SlashDateToDash(""), "");
  EXPECT_EQ(DashDateToSlash("03-17-95"), "03/17/95");
}

TEST(TimeTexts, MomentFromTheClock) {
  testing::StoppedClock clock("12-31-1999", "23:59:58");
  ReadMoment moment = MomentFrom(clock);
  EXPECT_EQ(moment.timeText, "23:59");
  EXPECT_EQ(moment.dateText, "12-31-99");
  EXPECT_EQ(moment.minuteOfDay(), 1439);
}

// A clock whose every reading of the time comes a second after the last,
// with midnight falling after the first one.
class MidnightClock : public Clock {
 public:
  double Now() override { return seconds_; }
  std::string DateText() override { return seconds_ < 86400 ? "12-31-1999" : "01-01-2000"; }
  std::string TimeText() override {
    const int s = static_cast<int>(seconds_) % 86400;
    // Only reading the time moves the clock: the first call gives 23:59:59 and the next 00:00:00.
    seconds_ += 1;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
  }
  void WaitForInput(double, Line*, Keyboard*) override {}
  void Sleep(double, Keyboard*) override {}
  bool WaitForReady(int, double, Line*) override { return false; }

 private:
  // Runs on past 86400 without wrapping, which is how DateText knows that the day has changed.
  double seconds_ = 86399;
};

TEST(TimeTexts, MomentReadAcrossMidnightIsOneDaysTimeAndDate) {
  MidnightClock clock;
  ReadMoment moment = MomentFrom(clock);
  // A single reading of the time followed by the date would pair 23:59 with 01-01-00, nearly a day
  // off. The time has to be read again to get 00:00.
  EXPECT_EQ(moment.dateText, "01-01-00");
  EXPECT_EQ(moment.timeText, "00:00");
}

}  // namespace
}  // namespace tempora
