// The session watchdogs at a framework prompt: the inactivity limit, the
// expired time, carrier loss, the port-refresh windows and the 30-second
// status refresh. Every wait runs on the manual clock.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door_session.h"

namespace tempora::test {
namespace {

// One unit comes to about 0.989 s, so a 3-unit wait adds about 2.97 s to an expected time and a
// 2-unit wait about 1.98 s.
constexpr double kDelayUnit = 18 * 65536.0 / 1193182.0;  // one unit of Delay

class WatchdogTest : public ::testing::Test {
 protected:
  // Output sent while the door starts is discarded, so the tests search only what follows. The
  // clock is read last, so elapsed times exclude the start-up; a test that sets its own time of
  // day must do so before calling this.
  void Start(const std::vector<std::string>& doorSys = DoorSysLines()) {
    WriteRemoteFiles(s, doorSys);
    Started(s);
    s.line.TakeSent();
    start = s.clock.Time();
  }
  Door& d() { return s.door(); }
  // Reads the drop file as it now stands on disk and returns a line by its 1-based number,
  // stepping over number - 1 line ends. The file must exist and have that many CR LF ended lines.
  std::string DoorSysLine(int number) {
    const std::string text = *s.ReadFile("DOOR.SYS");
    std::size_t at = 0;
    for (int i = 1; i < number; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) - at);
  }
  Session s{"door.cfg"};
  double start = 0;
};

// Run gives true when a watchdog ended the session and false when the door call simply returned,
// as the Enter cases below show.
TEST_F(WatchdogTest, SilentCallerIsTimedOutOnTheFirstPassPast300Seconds) {
  Start();
  EXPECT_TRUE(s.Run([](Door& door) { door.WaitForEnter(); }));
  // 301 idle seconds, then the 3-unit wait of the notice.
  EXPECT_NEAR(s.clock.Time() - start, 301 + 3 * kDelayUnit, 0.01);
  const std::string& sent = s.Sent();
  const std::size_t notice = sent.find("Keyboard timeout after 5.0 minutes . . .\a\r\n");
  ASSERT_NE(notice, std::string::npos) << sent;
  // Ended with mode "Y": the goodbye follows.
  EXPECT_NE(sent.find("Thank you for using Tempora", notice), std::string::npos);
  // The session ends about 304 s after 12:00:00, at 12:05, so five whole minutes come off the 45.
  EXPECT_EQ(DoorSysLine(19), "40") << "45 minutes at entry, 5 spent in the door";
  EXPECT_FALSE(s.line.IsOpen());
  EXPECT_TRUE(s.ErrorLog().empty());
}

TEST_F(WatchdogTest, EveryPrintableKeyRestartsTheInactivityClock) {
  Start();
  s.line.TypeAfter(200, "a");
  EXPECT_TRUE(s.Run([](Door& door) { door.WaitForEnter(); }));
  // The key at 200 s is not Enter, so the wait goes on, and the full 301 seconds are counted again
  // from there.
  EXPECT_NEAR(s.clock.Time() - start, 200 + 301 + 3 * kDelayUnit, 0.01);
}

TEST_F(WatchdogTest, CallersControlCharactersDoNotCountAsActivity) {
  Start();
  // Had this byte counted as a key, the session would have ended about 200 seconds later than
  // expected below.
  s.line.TypeAfter(200, "\x01");
  EXPECT_TRUE(s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_NEAR(s.clock.Time() - start, 301 + 3 * kDelayUnit, 0.01);
}

TEST_F(WatchdogTest, IdleTimeCountsAcrossMidnight) {
  // Midnight falls 120 seconds into the wait. An idle time taken from a time of day that drops
  // back to zero would go negative and miss the limit.
  s.clock.SetTime(23, 58, 0);
  Start();
  EXPECT_TRUE(s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_NEAR(s.clock.Time() - start, 301 + 3 * kDelayUnit, 0.01);
  EXPECT_TRUE(Contains(s.Sent(), "Keyboard timeout after 5.0 minutes"));
}

TEST_F(WatchdogTest, TimeExpiresBelowTwoMinutes) {
  struct Case {
    const char* minutesLeft;
    bool expires;
  };
  // Two minutes is the smallest allowance that still lets the caller in; both 1 and 0 end the
  // session.
  for (const Case& c : {Case{"1", true}, Case{"2", false}, Case{"0", true}}) {
    SCOPED_TRACE(c.minutesLeft);
    Session fresh("door.cfg");
    WriteRemoteFiles(fresh, DoorSysWith(19, c.minutesLeft));
    Started(fresh);
    fresh.line.Type("\r");
    EXPECT_EQ(fresh.Run([](Door& door) { door.WaitForEnter(); }), c.expires);
    EXPECT_EQ(Contains(fresh.Sent(), "Sorry, but your time has expired!\a\r\n"), c.expires);
    if (c.expires) {
      EXPECT_TRUE(Contains(fresh.Sent(), "Thank you for using Tempora"));
      // The Enter was queued before the wait began, so finding it unread proves that the time is
      // checked ahead of the input.
      EXPECT_EQ(fresh.line.Pending(), 1u) << "ended before reading the caller's Enter";
    }
  }
}

TEST_F(WatchdogTest, TimeRunningOutWhileWaitingEndsAtTheNextStatusRefresh) {
  // 3 minutes at 12:00:00: the refresh at 12:02:00 finds 1 minute left.
  Start(DoorSysWith(19, "3"));
  EXPECT_TRUE(s.Run([](Door& door) { door.WaitForEnter(); }));
  // Unlike the keyboard timeout, this ending adds no Delay units to the elapsed time.
  EXPECT_NEAR(s.clock.Time() - start, 120, 0.01);
  EXPECT_TRUE(Contains(s.Sent(), "Sorry, but your time has expired!"));
}

TEST_F(WatchdogTest, StatusIsRecomputedEveryThirtySecondsAtAPrompt) {
  Start();
  s.line.TypeAfter(95, "\r");
  EXPECT_FALSE(s.Run([](Door& door) { door.WaitForEnter(); }));
  // Enter comes at 12:01:35, so the last 30-second mark was 12:01:30, one minute after entry: 45 -
  // 1 = 44.
  EXPECT_EQ(d().record.minutesLeft, 44) << "recomputed at 12:01:30";
  EXPECT_EQ(s.ScreenText(25, 25).substr(74, 5), "12:01");
}

TEST_F(WatchdogTest, AStatusMarkInsideAPortRefreshIsCaughtUpAtOnce) {
  // From 12:00:08 the refreshes run at idle 50 to 55: the pause of the one
  // at idle 51 (12:00:59) spans 12:01:00, and the pass after it looks at
  // 12:01:01. The mark is caught up there, not left for 12:01:30.
  s.clock.SetTime(12 * 3600 + 8);
  Start();
  // Enter at idle 65 is 12:01:13, before the 12:01:30 mark, so only a catch-up of the 12:01:00
  // mark can bring the minutes down to 44.
  s.line.TypeAfter(65, "\r");
  EXPECT_FALSE(s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_EQ(s.line.CloseCount(), 4) << "the refreshes this test is about";
  EXPECT_EQ(d().record.minutesLeft, 44) << "recomputed after 12:01:00";
  EXPECT_EQ(s.ScreenText(25, 25).substr(74, 5), "12:01");
}

TEST_F(WatchdogTest, CarrierLostAtAPromptEndsSilentlyAndWritesTheDropFileBack) {
  Start();
  s.line.HangUpAt(start + 10);
  EXPECT_TRUE(s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_NEAR(s.clock.Time() - start, 10, 0.01);
  EXPECT_FALSE(Contains(s.Sent(), "Thank you")) << "no goodbye";
  EXPECT_EQ(s.ScreenText(10, 10), std::string(19, ' ') + "Carrier lost ... Loading Quill BBS\n");
  EXPECT_EQ(s.console.Cells().at(10, 20).attr, 0x0C);
  // The text starts in column 20 and "Carrier lost ... " takes 17 characters, so column 37 is the
  // first letter of "Loading", where the color changes.
  EXPECT_EQ(s.console.Cells().at(10, 37).attr, 0x0B);
  // Ten seconds are less than a minute, so the caller keeps all 45.
  EXPECT_EQ(DoorSysLine(19), "45");
  EXPECT_EQ(s.line.CloseCount(), 1);
  EXPECT_TRUE(s.ErrorLog().empty());
}

TEST_F(WatchdogTest, CarrierLostIsCaughtBeforeTheNextOutput) {
  Start();
  s.line.HangUp();
  EXPECT_TRUE(s.Run([](Door& door) {
    door.display.PutText("never sent", {});
    // Reached only if PutText returns. The lost carrier has to leave the whole door call, not just
    // skip the text.
    ADD_FAILURE() << "output went on after the carrier was lost";
  }));
  EXPECT_EQ(s.Sent(), "");
  EXPECT_TRUE(Contains(s.ScreenText(), "Carrier lost ..."));
  EXPECT_TRUE(s.HasFile("DOOR.SYS"));
}

TEST_F(WatchdogTest, PollKeyChecksTheCarrier) {
  Start();
  s.line.Type("q");
  EXPECT_FALSE(s.Run([](Door& door) { door.PollKey(); }));
  EXPECT_EQ(d().lastInput, "q");
  EXPECT_EQ(d().framework.lastKeyCode, 'q');
  // A poll that finds no key must clear lastInput, or the "q" of the poll before would be taken
  // for a new key.
  EXPECT_FALSE(s.Run([](Door& door) { door.PollKey(); }));
  EXPECT_EQ(d().lastInput, "");
  s.line.HangUp();
  EXPECT_TRUE(s.Run([](Door& door) { door.PollKey(); }));
  EXPECT_TRUE(Contains(s.ScreenText(), "Carrier lost ..."));
}

TEST_F(WatchdogTest, PortIsReopenedOnEveryPassInsideARefreshWindow) {
  struct Case {
    double enterAt;
    int refreshes;
  };
  // Each reopening waits two Delay units (1.98 s), so the passes of the first
  // window come at idle 50, 51, 53 and 55; the second window at 110, 111, 113, 115.
  for (const Case& c : {Case{49, 0}, Case{57, 4}, Case{100, 4}, Case{120, 8}}) {
    SCOPED_TRACE(c.enterAt);
    Session fresh("door.cfg");
    WriteRemoteFiles(fresh);
    Started(fresh);
    fresh.line.TypeAfter(c.enterAt, "\r");
    EXPECT_FALSE(fresh.Run([](Door& door) { door.WaitForEnter(); }));
    // The extra opening is the one made when the session started; every refresh adds one close and
    // one opening.
    EXPECT_EQ(fresh.line.OpenCount(), 1 + c.refreshes);
    EXPECT_EQ(fresh.line.CloseCount(), c.refreshes);
    EXPECT_TRUE(fresh.line.IsOpen());
    EXPECT_EQ(fresh.door().framework.carrierTrapArmed, 1);
  }
}

TEST_F(WatchdogTest, CarrierGoneWhenThePortIsReopenedEndsTheSession) {
  Start();
  // The refresh begun at idle 50 waits about 1.98 s, so the carrier drops during that pause and is
  // found missing afterwards.
  s.line.HangUpAt(start + 51);
  EXPECT_TRUE(s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_TRUE(Contains(s.ScreenText(), "Carrier lost ..."));
  EXPECT_FALSE(Contains(s.Sent(), "Thank you"));
}

TEST_F(WatchdogTest, FossilDriverLostAtARefreshEndsWithTheGoodbye) {
  Session fossil("door.cfg /FD");
  WriteRemoteFiles(fossil);
  Started(fossil);
  fossil.line.TakeSent();
  // Set only after the start, whose own opening had to succeed. The count of 2 below is that
  // opening and the failed one, so no further try is made.
  fossil.line.SetOpenAnswer(0);  // the next opening fails
  EXPECT_TRUE(fossil.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_TRUE(Contains(fossil.ScreenText(10, 10), "Fossil driver not initialized!"));
  EXPECT_EQ(fossil.line.OpenCount(), 2);
}

TEST_F(WatchdogTest, LocalSessionIsNotRefreshedAndReadsTheKeyboard) {
  Session local("LOCAL");
  Started(local);
  local.keyboard.PressAfter(120, "\r");
  EXPECT_FALSE(local.Run([](Door& door) { door.WaitForEnter(); }));
  // A remote wait of 120 seconds would pass through both refresh windows. Here the time is
  // measured from noon because Start, which sets the start field, is not used.
  EXPECT_NEAR(local.clock.Time() - 12 * 3600, 120, 0.01) << "no refresh waits";
  EXPECT_EQ(local.LineSelections(), 0);
}

}  // namespace
}  // namespace tempora::test
