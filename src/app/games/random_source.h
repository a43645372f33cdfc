#pragma once
// Where the games get their chance from. Every play starts a new sequence
// seeded from the time of day and then takes uniform reals in [0, 1) one at a
// time; the games turn each into a choice of n with DrawIndex. The real
// source runs a Mersenne Twister, its seed mixed with the system's random
// device; tests play back a sequence of their own.
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace tempora {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Starts a new sequence from the time of day (seconds since midnight).
  virtual void Reseed(double secondsOfDay) = 0;
  // The next uniform real in [0, 1).
  virtual double Next() = 0;
};

// The integer part of n * r for the next r: 0 to n - 1.
int DrawIndex(RandomSource& random, int n);

// Each reseed mixes a value of `device` (the operating system's random
// device; none in a test) and the count of reseeds into the time of day.
class ClockSeededRandom final : public RandomSource {
 public:
  explicit ClockSeededRandom(std::function<std::uint64_t()> device = nullptr)
      : device_(std::move(device)) {}
  void Reseed(double secondsOfDay) override;
  double Next() override;

 private:
  std::function<std::uint64_t()> device_;
  std::mt19937_64 engine_;
  std::uint32_t reseeds_ = 0;
};

// Plays back the given reals in order and counts the reseeds, so a test can
// check that a play reseeded before it drew. Running past the end, or a value
// outside [0, 1), throws std::logic_error.
class SequenceRandom final : public RandomSource {
 public:
  explicit SequenceRandom(std::vector<double> values = {});
  // Plays back `values` from their start, the counts cleared: as a new
  // sequence would, for the next play of a session that keeps this one.
  void Restart(std::vector<double> values) { *this = SequenceRandom(std::move(values)); }

  // The real that DrawIndex(random, n) turns into `index`: the middle of its
  // interval, so a sequence can be written as the choices it makes.
  static double ForIndex(int index, int n);

  void Reseed(double secondsOfDay) override;
  double Next() override;

  int reseeds() const { return reseeds_; }
  // How many values have been taken so far.
  std::size_t taken() const { return next_; }
  // How many values have been taken since the last reseed.
  std::size_t takenSinceReseed() const { return next_ - takenAtReseed_; }

 private:
  std::vector<double> values_;
  std::size_t next_ = 0;
  std::size_t takenAtReseed_ = 0;
  int reseeds_ = 0;
};

}  // namespace tempora
