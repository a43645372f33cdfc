// The four-digit number draw: the draw, the multiplier, the texts and the
// odds over all 10,000 draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "app/games/number_draw.h"
#include "app/games/random_source.h"

#define ESC "\x1b"

namespace tempora {
namespace {

// A random value that makes the draw choose digit d out of ten, so a test can spell out the number
// it wants.
double Digit(int d) { return SequenceRandom::ForIndex(d, 10); }

TEST(NumberDraw, FourDigitsInOrderLeadingZerosKept) {
  // Five values are queued but a draw takes four, so the 9 must stay unread.
  SequenceRandom random({Digit(0), Digit(0), Digit(7), Digit(1), Digit(9)});
  EXPECT_EQ(DrawNumber(random), "0071");
  EXPECT_EQ(random.taken(), 4u);
  // A value becomes a digit by tenths, rounded down: 0.0999 is still 0, 0.9 is the first 9, and
  // 0.999999 must not spill over to 10.
  SequenceRandom edges({0.0, 0.0999, 0.9, 0.999999});
  EXPECT_EQ(DrawNumber(edges), "0099");
}

// Only the same character in the same place counts, and each match doubles from 1: "1234" against
// "1934" matches three places, so 8. "4321" against "1234" shares all its digits but no place, so
// it stays at 1.
TEST(NumberDraw, MultiplierDoublesPerMatchingPosition) {
  const struct {
    const char* guess;
    const char* draw;
    int multiplier;
  } cases[] = {
      {"1234", "1934", 8}, {"0000", "0000", 16}, {"1234", "5678", 1}, {"12ab", "1200", 4},
      {"abcd", "0123", 1}, {"9999", "0009", 2},  {"4321", "1234", 1}, {" 123", "0123", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.guess) + " against " + c.draw);
    EXPECT_EQ(NumberMultiplier(c.guess, c.draw), c.multiplier);
  }
}

TEST(NumberDraw, AdjustmentAndTexts) {
  // The adjustment is net of the wager: 2 times 8 pays 16, less the 2 staked, is 14. A multiplier
  // of 1 is a loss, not the stake returned. The result text below names the gross 16.
  EXPECT_EQ(NumberAdjustment(2, 8), 14);
  EXPECT_EQ(NumberAdjustment(2, 1), -2);
  EXPECT_EQ(GuessQuestionText(2),
            ESC "[17;1H" ESC "[0;1;33mEnter a 4 digit number (Wager is  2 mins): ");
  EXPECT_EQ(DrawnNumberText("0071"),
            ESC "[18;1H" ESC "[0;1;37mThe computer has randomly selected =====>  0071");
  EXPECT_EQ(NumberResultText(2, 8), ESC "[20;1H" ESC "[0;1;32mYou have WON  16 minutes!     ");
  EXPECT_EQ(NumberResultText(2, 1),
            ESC "[20;1H" ESC "[0;1;31mSorry, you have lost your  2 minute wager -    ");
}

// Against a guess of four digits, the 10,000 draws pay back 8080 wagers
// (0.808); 3439 of them pay something. Letters in the guess never match.
TEST(NumberOdds, EnumeratedOverEveryDraw) {
  const struct {
    const char* guess;
    std::map<int, int> drawsByMultiplier;
  } cases[] = {
      {"1234", {{1, 6561}, {2, 2916}, {4, 486}, {8, 36}, {16, 1}}},
      {"0000", {{1, 6561}, {2, 2916}, {4, 486}, {8, 36}, {16, 1}}},
      {"12ab", {{1, 8100}, {2, 1800}, {4, 100}}},
      {"abcd", {{1, 10000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guess);
    std::map<int, int> byMultiplier;
    long paid = 0;
    for (int n = 0; n < 10000; ++n) {
      char draw[5];
      std::snprintf(draw, sizeof draw, "%04d", n);
      const int m = NumberMultiplier(c.guess, draw);
      ++byMultiplier[m];
      // A multiplier of 1 pays nothing back, so it is left out: 2 x 2916 + 4 x 486 + 8 x 36 + 16 =
      // 8080.
      if (m > 1) paid += m;
    }
    EXPECT_EQ(byMultiplier, c.drawsByMultiplier);
    if (std::string(c.guess) == "1234") {
      EXPECT_EQ(paid, 8080);
      EXPECT_NEAR(paid / 10000.0, 0.81, 0.005);
    }
  }
}

}  // namespace
}  // namespace tempora
