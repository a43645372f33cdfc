// The scripted line, keyboard and manual clock that session tests stand on.
#include <gtest/gtest.h>

#include "harness/manual_clock.h"
#include "harness/scripted_keyboard.h"
#include "harness/scripted_line.h"

namespace tempora::test {
namespace {

std::string ReadAll(Line& line) {
  std::string out;
  for (int c; (c = line.ReadPortChar()) != 0;) out += static_cast<char>(c);
  return out;
}

TEST(ManualClockTest, TextsFollowTheTimeAndTheDateMovesOnAtMidnight) {
  ManualClock clock(2026, 12, 31, 23 * 3600 + 59 * 60 + 58.5);
  EXPECT_EQ(clock.DateText(), "12-31-2026");
  EXPECT_EQ(clock.TimeText(), "23:59:58");
  // From 1.5 seconds before midnight, 2 seconds lead to 0.5 on the next day, here also the next
  // month and year.
  clock.Advance(2);
  EXPECT_DOUBLE_EQ(clock.Now(), 0.5);
  EXPECT_EQ(clock.DateText(), "01-01-2027");
  EXPECT_EQ(clock.TimeText(), "00:00:00");
  clock.SetTime(7, 5, 9);
  EXPECT_EQ(clock.TimeText(), "07:05:09");
  EXPECT_EQ(clock.DateText(), "01-01-2027");
}

TEST(ManualClockTest, WaitJumpsToTheEarlierOfDeadlineAndNextArrival) {
  struct Case {
    const char* name;
    double lineAt, keyAt, wait, expectedEnd;
  };
  const Case cases[] = {
      {"nothing scheduled in time: the deadline", 100, 100, 30, 30},
      {"line byte first", 5, 100, 30, 5},
      {"key first", 100, 7, 30, 7},
      {"already arrived: no time passes", 0, 100, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock(2026, 1, 1, 0);
    ScriptedLine line(&clock);
    ScriptedKeyboard keys(&clock);
    // A line that is not open gives no input, so the port is opened before the wait.
    line.OpenPort();
    line.TypeAt(c.lineAt, "x");
    keys.PressAt(c.keyAt, "k");
    clock.WaitForInput(c.wait, &line, &keys);
    EXPECT_DOUBLE_EQ(clock.Time(), c.expectedEnd);
  }
}

TEST(ManualClockTest, SleepIsCutShortOnlyByAKey) {
  ManualClock clock(2026, 1, 1, 0);
  ScriptedKeyboard keys(&clock);
  keys.PressAt(2, "q");
  clock.Sleep(5, nullptr);
  EXPECT_DOUBLE_EQ(clock.Time(), 5);  // no keyboard given: the key is not looked at
  // Due one second from now, at 6; the clock stands at 5.
  keys.PressAfter(1, "z");
  clock.Sleep(5, &keys);  // "q" is waiting already
  EXPECT_DOUBLE_EQ(clock.Time(), 5);
  EXPECT_EQ(keys.ReadKey(), "q");
  clock.Sleep(5, &keys);
  EXPECT_DOUBLE_EQ(clock.Time(), 6);
  EXPECT_EQ(keys.ReadKey(), "z");
  // The sleep that ended at once because "q" was waiting counts as a wait too.
  EXPECT_EQ(clock.WaitCount(), 3);
}

TEST(ManualClockTest, ASpinningCallerFailsInsteadOfHanging) {
  ManualClock clock;
  // A wait of 0 moves no time, so the loop below would never end by itself; the limit turns it
  // into an exception.
  clock.SetWaitLimit(10);
  EXPECT_THROW(
      {
        for (;;) clock.WaitForInput(0, nullptr, nullptr);
      },
      std::runtime_error);
}

TEST(ScriptedLineTest, BytesArriveInTimeOrderAndOnlyWhenDue) {
  ManualClock clock(2026, 1, 1, 0);
  ScriptedLine line(&clock);
  EXPECT_EQ(line.OpenPort(), 0x1954);
  line.TypeAt(10, "late");
  line.Type("now");
  line.TypeAt(5, "mid");
  EXPECT_EQ(ReadAll(line), "now");
  // Stops at 5, when "mid" is due, though "late" was scheduled first and the deadline is 60.
  clock.WaitForInput(60, &line, nullptr);
  EXPECT_DOUBLE_EQ(clock.Time(), 5);
  EXPECT_EQ(ReadAll(line), "mid");
  clock.Advance(10);
  EXPECT_EQ(ReadAll(line), "late");
  EXPECT_EQ(line.Pending(), 0u);
}

TEST(ScriptedLineTest, ANulReadsAsNothingAndIsConsumed) {
  ScriptedLine line;
  line.OpenPort();
  line.Type(std::string("a\0b", 3));
  EXPECT_EQ(line.ReadPortChar(), 'a');
  // This 0 is the NUL itself, not an empty line: it has been consumed, and the next read gives the
  // b.
  EXPECT_EQ(line.ReadPortChar(), 0);
  EXPECT_EQ(line.ReadPortChar(), 'b');
}

TEST(ScriptedLineTest, HangUpAfterSentDropsTheRestAndRaisesTheCarrierFlag) {
  ScriptedLine line;
  line.OpenPort();
  line.SendPortText("abc");
  EXPECT_EQ(line.TakeSent(), "abc");
  // Three bytes have gone out already, so two more may pass: "defgh" is cut to "de".
  line.HangUpAfterSent(5);  // counts every byte ever sent, taken ones too
  EXPECT_FALSE(line.CarrierDropped());
  line.SendPortText("defgh");
  EXPECT_EQ(line.Sent(), "de");
  EXPECT_TRUE(line.CarrierDropped());
  line.SendPortText("more");
  EXPECT_EQ(line.Sent(), "de");
}

TEST(ScriptedLineTest, TimedHangUpWakesAWaitAndStopsReading) {
  ManualClock clock(2026, 1, 1, 0);
  ScriptedLine line(&clock);
  line.OpenPort();
  line.TypeAt(50, "never read");
  line.HangUpAt(20);
  clock.WaitForInput(300, &line, nullptr);
  EXPECT_DOUBLE_EQ(clock.Time(), 20);
  EXPECT_TRUE(line.CarrierDropped());
  // At 60 the byte due at 50 would have arrived, but the hang-up at 20 keeps it from being read.
  clock.Advance(40);
  EXPECT_EQ(line.ReadPortChar(), 0);
}

TEST(ScriptedLineTest, AClosedOrUnopenedLineDoesNothing) {
  ScriptedLine line;
  line.Type("x");
  line.HangUp();
  EXPECT_EQ(line.ReadPortChar(), 0);
  // Hanging up a line that was never opened raises no carrier flag.
  EXPECT_FALSE(line.CarrierDropped());
  line.SendPortText("lost");
  EXPECT_EQ(line.Sent(), "");
  line.SetOpenAnswer(0);
  EXPECT_EQ(line.OpenPort(), 0);
  EXPECT_FALSE(line.IsOpen());
  // The refused open is counted as well.
  EXPECT_EQ(line.OpenCount(), 1);
}

TEST(ScriptedKeyboardTest, ExtendedKeysStayWhole) {
  ScriptedKeyboard keys;
  keys.Press(key::Extended(key::F9));
  keys.Type("ab");
  // An extended key is two bytes, a NUL and a code, and one ReadKey returns both; typed text comes
  // one character at a time.
  EXPECT_EQ(keys.ReadKey(), std::string("\0\x43", 2));
  EXPECT_EQ(keys.ReadKey(), "a");
  EXPECT_EQ(keys.ReadKey(), "b");
  EXPECT_EQ(keys.ReadKey(), "");
}

}  // namespace
}  // namespace tempora::test
