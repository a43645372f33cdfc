// The games' random source: the real one's range and reseeding, and the
// played-back sequence the other tests rely on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/games/random_source.h"

namespace tempora {
namespace {

TEST(ClockSeededRandom, SameTimeSameSequenceOtherTimeAnother) {
  ClockSeededRandom a, b;
  a.Reseed(43200.25);
  b.Reseed(43200.25);
  std::vector<double> first;
  for (int i = 0; i < 100; ++i) {
    const double r = a.Next();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    EXPECT_EQ(r, b.Next());
    first.push_back(r);
  }
  // A fraction of a second later is a different play.
  b.Reseed(43200.26);
  int same = 0;
  for (double r : first) same += (b.Next() == r);
  EXPECT_LT(same, 3);
  // Reseeding with the same time starts the sequence over.
  a.Reseed(43200.25);
  EXPECT_EQ(a.Next(), first[0]);
}

TEST(ClockSeededRandom, ChoicesCoverEveryIndexEvenly) {
  ClockSeededRandom random;
  random.Reseed(1.5);
  std::vector<int> counts(6);
  for (int i = 0; i < 60000; ++i) ++counts.at(DrawIndex(random, 6));
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(counts[k], 10000, 400);
  }
}

TEST(SequenceRandom, PlaysBackAndCounts) {
  SequenceRandom random({SequenceRandom::ForIndex(2, 5), SequenceRandom::ForIndex(0, 10), 0.0});
  random.Reseed(0);
  EXPECT_EQ(DrawIndex(random, 5), 2);
  EXPECT_EQ(DrawIndex(random, 10), 0);
  random.Reseed(0);
  EXPECT_EQ(random.reseeds(), 2);
  EXPECT_EQ(random.takenSinceReseed(), 0u);
  EXPECT_EQ(random.Next(), 0.0);
  EXPECT_EQ(random.taken(), 3u);
  EXPECT_THROW(random.Next(), std::logic_error);
  EXPECT_THROW(SequenceRandom({1.0}), std::logic_error);
  EXPECT_THROW(SequenceRandom({-0.1}), std::logic_error);
}

}  // namespace
}  // namespace tempora
