// The slot machine's payout, its frames and texts, and its odds over every
// one of the 6^5 reel results.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/games/random_source.h"
#include "app/games/slots.h"

// A macro, because the compiler joins only adjacent string literals; a constant could not be
// written straight before "[19;30H" below.
#define ESC "\x1b"

namespace tempora {
namespace {

struct PayoutCase {
  const char* name;
  Reels reels;
  // The multiple of the wager handed back, stake included, so 2 on a wager of 5 returns 10; 0 is a
  // loss.
  int best;
};

TEST(SlotPayout, BestRunFromEitherEnd) {
  // Runs are measured inward from both ends and the better one pays, never the sum: Lemon, Lemon,
  // Bell, Cherry, Cherry is worth 2 from the left and 4 from the right, so 4. Plums count from the
  // left only.
  const PayoutCase cases[] = {
      {"single Cherry on reel 1", {Cherry, Lemon, Plum, Bell, Orange}, 2},
      {"single Cherry on reel 5", {Lemon, Bell, Plum, Orange, Cherry}, 2},
      {"two Lemon runs of 2 do not add", {Lemon, Lemon, Bell, Lemon, Lemon}, 2},
      {"right-hand Plum run is not counted", {Bell, Plum, Plum, Plum, Plum}, 0},
      {"left-hand Plum run of 4", {Plum, Plum, Plum, Plum, Bell}, 8},
      {"five =BAR=", {Bar, Bar, Bar, Bar, Bar}, 64},
      {"four =BAR= pay nothing", {Bar, Bar, Bar, Bar, Lemon}, 0},
      {"five Cherries", {Cherry, Cherry, Cherry, Cherry, Cherry}, 32},
      {"two Orange runs of 2 pay nothing", {Orange, Orange, Lemon, Orange, Orange}, 0},
      {"three Oranges from the left", {Orange, Orange, Orange, Bell, Plum}, 4},
      {"three Oranges from the right", {Bell, Plum, Orange, Orange, Orange}, 4},
      {"four Lemons from the right beat a Cherry on reel 1",
       {Cherry, Lemon, Lemon, Lemon, Lemon},
       8},
      {"two Cherries from the right beat two Lemons from the left",
       {Lemon, Lemon, Bell, Cherry, Cherry},
       4},
      {"a lone Lemon pays nothing", {Lemon, Bell, Plum, Orange, Bell}, 0},
      {"four Bells pay nothing", {Bell, Bell, Bell, Bell, Plum}, 0},
      {"five Bells", {Bell, Bell, Bell, Bell, Bell}, 16},
      {"four =BAR= from the right pay nothing", {Cherry, Bar, Bar, Bar, Bar}, 2},
      {"five Lemons", {Lemon, Lemon, Lemon, Lemon, Lemon}, 16},
      {"four Cherries from the left", {Cherry, Cherry, Cherry, Cherry, Lemon}, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SlotPayout(c.reels), c.best);
  }
}

TEST(SlotPayout, AdjustmentIsPayoutLessStakeOrTheWagerLost) {
  // The stake is already inside the multiple, so it comes off once: 5 * 4 - 5 = 15.
  EXPECT_EQ(SlotAdjustment(5, 4), 15);
  EXPECT_EQ(SlotAdjustment(5, 2), 5);
  EXPECT_EQ(SlotAdjustment(99, 64), 99 * 63);
  EXPECT_EQ(SlotAdjustment(5, 0), -5);
}

// Every reel result is equally likely, so counting all 7776 gives the exact
// odds the sysop guide quotes: 2794 results pay (35.9 percent) and the
// machine pays back 7328 wagers for every 7776 staked (0.942).
TEST(SlotOdds, EnumeratedOverEveryReelResult) {
  std::map<int, int> results_by_multiple;
  int paying = 0;
  long paid = 0;
  Reels reels;
  // Reads i as a five-digit number in base 6, lowest digit on reel 1, so each i gives a different
  // result. For example, 7 becomes 2, 2, 1, 1, 1.
  for (int i = 0; i < 7776; ++i) {
    int n = i;
    for (int& reel : reels) {
      reel = 1 + n % 6;
      n /= 6;
    }
    const int best = SlotPayout(reels);
    ++results_by_multiple[best];
    if (best > 0) ++paying;
    paid += best;
  }
  const std::map<int, int> expected = {{0, 4982}, {2, 2222}, {4, 471}, {8, 85},
                                       {16, 14},  {32, 1},   {64, 1}};
  // Comparing whole maps also fails on a multiple that is not in the table.
  EXPECT_EQ(results_by_multiple, expected);
  EXPECT_EQ(paying, 2794);
  EXPECT_EQ(paid, 7328);
  // As the machine is advertised: about 36 percent pay, about 0.94 returned.
  EXPECT_NEAR(100.0 * paying / 7776, 36.0, 0.5);
  EXPECT_NEAR(static_cast<double>(paid) / 7776, 0.94, 0.005);
}

TEST(SlotSpin, FiveDrawsReelOneFirst) {
  // Each draw u picks symbol 1 + floor(6u): 0.7 gives 4.2, hence 5. The sixth value is a spare
  // that must stay untaken.
  SequenceRandom random({0.0, 0.2, 0.5, 0.7, 0.99, 0.5});
  EXPECT_EQ(SpinReels(random), (Reels{1, 2, 4, 5, 6}));
  EXPECT_EQ(random.taken(), 5u);
}

TEST(SlotFrames, ThreePassesOverTheSymbolsThenTheResult) {
  const auto frames = ReelFrames(3, Bell);
  // Three passes of six symbols plus the result. An assert, since the indexing below would run
  // past a shorter list.
  ASSERT_EQ(frames.size(), 19u);
  // Texts are padded to seven characters so that each frame fully covers the one before it.
  EXPECT_EQ(frames[0], ESC "[19;30H" ESC "[1;33m  Lemon");
  EXPECT_EQ(frames[1], ESC "[19;30H" ESC "[1;31m Cherry");
  EXPECT_EQ(frames[2], ESC "[19;30H" ESC "[1;35m  Plum ");
  EXPECT_EQ(frames[3], ESC "[19;30H" ESC "[1;36m  Bell ");
  // The leading 0 clears the bold left on by the previous frame.
  EXPECT_EQ(frames[4], ESC "[19;30H" ESC "[0;33m Orange");
  EXPECT_EQ(frames[5], ESC "[19;30H" ESC "[1;37m  =BAR=");
  for (int i = 6; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i], frames[i % 6]);
  }
  EXPECT_EQ(frames[18], frames[3]);
  // The column is ten times the reel number, always on row 19.
  EXPECT_EQ(ReelFrames(1, Lemon).back(), ESC "[19;10H" ESC "[1;33m  Lemon");
  EXPECT_EQ(ReelFrames(5, Bar).back(), ESC "[19;50H" ESC "[1;37m  =BAR=");
}

TEST(SlotText, WinAndLoss) {
  // Shows the whole payout, 5 * 4 = 20, not the net 15 that SlotAdjustment gives.
  EXPECT_EQ(SlotResultText(5, 4), ESC "[22;1H" ESC "[0;1;32mYou have WON  20 minutes!     ");
  EXPECT_EQ(SlotResultText(2, 0),
            ESC "[22;1H" ESC "[0;1;31mSorry, you have lost your  2 minute wager.");
}

}  // namespace
}  // namespace tempora
