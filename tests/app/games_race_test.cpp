// The car race drawn as a value, its texts, and its odds by simulation.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/games/race.h"
#include "app/games/random_source.h"

#define ESC "\x1b"

namespace tempora {
namespace {

double Car(int car) { return SequenceRandom::ForIndex(car - 1, kRaceCars); }

// The given steps, then car `winner` alone until it finishes.
std::vector<double> RaceWonBy(int winner, std::vector<int> before = {}) {
  std::vector<double> values;
  int winnerMoves = 0;
  for (int car : before) {
    values.push_back(Car(car));
    if (car == winner) ++winnerMoves;
  }
  for (int i = winnerMoves; i < kRaceFinish - kRaceStart; ++i) values.push_back(Car(winner));
  return values;
}

TEST(RaceDraw, StepsUntilTheFirstCarReachesTheFinish) {
  SequenceRandom random(RaceWonBy(3, {1, 1, 5, 3, 2}));
  const Race race = DrawRace(random);
  ASSERT_EQ(race.steps.size(), 5u + 58u);
  EXPECT_EQ(race.steps[0], (RaceStep{1, 2}));
  EXPECT_EQ(race.steps[1], (RaceStep{1, 3}));
  EXPECT_EQ(race.steps[2], (RaceStep{5, 2}));
  EXPECT_EQ(race.steps[3], (RaceStep{3, 2}));
  EXPECT_EQ(race.steps[4], (RaceStep{2, 2}));
  EXPECT_EQ(race.steps.back(), (RaceStep{3, 60}));
  EXPECT_EQ(race.winner(), 3);
  // One value per step and not one more.
  EXPECT_EQ(random.taken(), race.steps.size());
}

TEST(RaceDraw, RandomValueChoosesTheCarByFifths) {
  const struct {
    double r;
    int car;
  } cases[] = {{0.0, 1}, {0.1999, 1}, {0.2, 2}, {0.5, 3}, {0.7999, 4}, {0.8, 5}, {0.999999, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    std::vector<double> values{c.r};
    const auto rest = RaceWonBy(1);
    values.insert(values.end(), rest.begin(), rest.end());
    SequenceRandom random(values);
    EXPECT_EQ(DrawRace(random).steps.front().car, c.car);
  }
}

// The longest race: every car at 59, then one more step.
TEST(RaceDraw, LongestRaceIs291Steps) {
  std::vector<double> values;
  for (int i = 0; i < 58; ++i)
    for (int car = 1; car <= 5; ++car) values.push_back(Car(car));
  values.push_back(Car(4));
  SequenceRandom random(values);
  const Race race = DrawRace(random);
  EXPECT_EQ(race.steps.size(), 291u);
  EXPECT_EQ(race.winner(), 4);
}

TEST(RaceOdds, EveryCarWinsAFifthOfTheRaces) {
  ClockSeededRandom random;
  random.Reseed(12345.678);
  constexpr int kRaces = 20000;
  std::array<int, kRaceCars> wins{};
  long steps = 0;
  for (int i = 0; i < kRaces; ++i) {
    const Race race = DrawRace(random);
    ASSERT_GE(race.steps.size(), 59u);
    ASSERT_LE(race.steps.size(), 291u);
    ++wins[race.winner() - 1];
    steps += static_cast<long>(race.steps.size());
  }
  for (int car = 1; car <= kRaceCars; ++car) {
    SCOPED_TRACE(car);
    // A fifth, within about four standard deviations (sd = 57 races).
    EXPECT_NEAR(wins[car - 1], kRaces / 5, 230);
  }
  // Exactly computed mean length: 251.76 steps (sd 16.5).
  EXPECT_NEAR(static_cast<double>(steps) / kRaces, 251.76, 0.5);
}

TEST(RaceAdjustment, FourWagersWonOrTheWagerLost) {
  EXPECT_EQ(RaceAdjustment(5, 3, 3), 20);
  EXPECT_EQ(RaceAdjustment(5, 3, 2), -5);
}

TEST(RaceText, TrackStepsAndQuestion) {
  EXPECT_EQ(TrackText(1), ESC "[16;1H" ESC "[1;33m O1=o" ESC "[16;63H |");
  EXPECT_EQ(TrackText(5), ESC "[20;1H" ESC "[1;37m O5=o" ESC "[20;63H |");
  EXPECT_EQ(RaceStepText({2, 17}), ESC "[17;17H" ESC "[1;32m O2=o");
  EXPECT_EQ(RaceStepText({3, 60}), ESC "[18;60H" ESC "[1;35m O3=o");
  EXPECT_EQ(RaceStepText({4, 9}), ESC "[19;9H" ESC "[1;36m O4=o");
  // In the wager question's bright yellow: the bank's texts carry their own
  // colour, and without one this would be black on black.
  EXPECT_EQ(CarQuestionText(5),
            ESC "[21;1H" ESC "[0;1;33mPlace your  5-minute bet on which car(1-5)? ");
}

TEST(RaceText, WinAndLoss) {
  EXPECT_EQ(RaceResultText(5, 3, 3), ESC "[21;1H" ESC "[0;1;37mThe winner was Car # 3" ESC
                                         "[0;1;32m.  You have WON 25 minutes!!" ESC "[22;1H");
  EXPECT_EQ(RaceResultText(5, 1, 3),
            ESC "[21;1H" ESC "[0;1;37mThe winner was Car # 3" ESC
                "[0;1;31m.  Sorry, you have lost your 5 minute wager" ESC "[22;1H");
}

}  // namespace
}  // namespace tempora
