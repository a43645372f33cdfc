#include "app/games/random_source.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace tempora {

int DrawIndex(RandomSource& random, int n) {
  const double r = random.Next();
  const int index = static_cast<int>(n * r);
  // n * r stays below n for every r below 1 in double arithmetic, for the
  // small n the games use; the guard keeps a choice in range regardless.
  return index < n ? index : n - 1;
}

void ClockSeededRandom::Reseed(double secondsOfDay) {
  // All the bits of the time of day, fractions included, go into the seed,
  // with a value of the system's random device and the count of reseeds: a
  // clock that stands still or ticks coarsely (a virtual machine, a clock
  // set back) never starts two plays alike.
  const auto bits = std::bit_cast<std::uint64_t>(secondsOfDay);
  const std::uint64_t device = device_ ? device_() : 0;
  ++reseeds_;
  std::seed_seq seed{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32),
                     static_cast<std::uint32_t>(device), static_cast<std::uint32_t>(device >> 32),
                     reseeds_};
  engine_.seed(seed);
}

double ClockSeededRandom::Next() {
  // The top 53 bits as a fraction: every value a multiple of 2^-53, below 1.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

SequenceRandom::SequenceRandom(std::vector<double> values) : values_(std::move(values)) {
  for (double v : values_) {
    if (!(v >= 0.0 && v < 1.0)) {
      throw std::logic_error("random value outside [0, 1): " + std::to_string(v));
    }
  }
}

double SequenceRandom::ForIndex(int index, int n) { return (index + 0.5) / n; }

void SequenceRandom::Reseed(double) {
  ++reseeds_;
  takenAtReseed_ = next_;
}

double SequenceRandom::Next() {
  if (next_ >= values_.size()) {
    throw std::logic_error("random sequence exhausted after " + std::to_string(next_) + " values");
  }
  return values_[next_++];
}

}  // namespace tempora
