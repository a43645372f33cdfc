// The games' random source: the real one's range and reseeding, and the
// played-back sequence the other tests rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "app/games/random_source.h"
#include "machine/random_device.h"

namespace tempora {
namespace {

// Takes n values and checks on the way that each lies in [0, 1), so every test that compares
// sequences also checks the range.
std::vector<double> Draws(RandomSource& random, int n) {
  std::vector<double> draws;
  for (int i = 0; i < n; ++i) {
    const double r = random.Next();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    draws.push_back(r);
  }
  return draws;
}

// How many places two sequences agree in.
int Agreeing(const std::vector<double>& a, const std::vector<double>& b) {
  int same = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) same += a[i] == b[i];
  return same;
}

TEST(ClockSeededRandom, SeedMixesTheClockTheDeviceAndTheCountOfPlays) {
  const auto device = [](std::uint64_t value) { return [value] { return value; }; };
  // Two sources alike (a test session without a device) play alike.
  ClockSeededRandom a(device(7)), b(device(7));
  a.Reseed(43200.25);
  b.Reseed(43200.25);
  const std::vector<double> first = Draws(a, 100);
  EXPECT_EQ(Draws(b, 100), first);

  struct Case {
    const char* name;
    std::uint64_t deviceValue;
    double time;
    // With 1 here, the clock and device match the first play and only the count of reseeds
    // differs.
    int playsBefore;  // reseeds of the same source before this one
  };
  const Case cases[] = {
      {"a fraction of a second later", 7, 43200.26, 0},
      {"another value of the device, the clock standing still", 8, 43200.25, 0},
      {"the next play at the same clock reading", 7, 43200.25, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockSeededRandom other(device(c.deviceValue));
    for (int i = 0; i < c.playsBefore; ++i) other.Reseed(c.time);
    other.Reseed(c.time);
    // Sequences from different seeds may still meet in a place by chance, so up to two equal
    // values in 100 pass.
    EXPECT_LT(Agreeing(Draws(other, 100), first), 3);
  }
}

TEST(ClockSeededRandom, TheSystemDeviceKeepsAStandingClockFromRepeatingAPlay) {
  // Both sources get the same clock reading and the same number of reseeds, which leaves the
  // device as the only thing that can tell them apart.
  ClockSeededRandom a(ReadRandomDevice), b(ReadRandomDevice);
  a.Reseed(0);
  b.Reseed(0);
  EXPECT_LT(Agreeing(Draws(a, 100), Draws(b, 100)), 3);
  EXPECT_NE(ReadRandomDevice(), ReadRandomDevice());
}

TEST(ClockSeededRandom, ChoicesCoverEveryIndexEvenly) {
  ClockSeededRandom random;
  random.Reseed(1.5);
  std::vector<int> counts(6);
  // The bounds-checked at() turns an index outside 0 to 5 into an exception instead of a stray
  // write.
  for (int i = 0; i < 60000; ++i) ++counts.at(DrawIndex(random, 6));
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // The expected count is 60000 / 6 = 10000 with a standard deviation of about 91, so 400 allows
    // more than four of them.
    EXPECT_NEAR(counts[k], 10000, 400);
  }
}

TEST(SequenceRandom, PlaysBackAndCounts) {
  SequenceRandom random({SequenceRandom::ForIndex(2, 5), SequenceRandom::ForIndex(0, 10), 0.0});
  random.Reseed(0);
  EXPECT_EQ(DrawIndex(random, 5), 2);
  EXPECT_EQ(DrawIndex(random, 10), 0);
  // A reseed restarts the count since the reseed but does not rewind the sequence: the next value
  // is the third, and the total goes on to 3.
  random.Reseed(0);
  EXPECT_EQ(random.reseeds(), 2);
  EXPECT_EQ(random.takenSinceReseed(), 0u);
  EXPECT_EQ(random.Next(), 0.0);
  EXPECT_EQ(random.taken(), 3u);
  // A used-up sequence throws rather than starting over, so a game that draws more than its test
  // planned fails.
  EXPECT_THROW(random.Next(), std::logic_error);
  EXPECT_THROW(SequenceRandom({1.0}), std::logic_error);
  EXPECT_THROW(SequenceRandom({-0.1}), std::logic_error);
}

}  // namespace
}  // namespace tempora
