#pragma once
// Paced output: an animation goes out as a serial line of a given speed
// would carry it, so a race runs for the seconds it took on the lines it was
// drawn for instead of being over in a blink on a fast connection.
// "/PACE=bps" sets the speed (9600 when not given); "/PACE=0" sends every
// frame at once.
#include <cstdint>
#include <string>
#include <string_view>

#include "display/display.h"

namespace tempora {

class Door;

inline constexpr int kDefaultPaceBps = 9600;
inline constexpr int kMaxPaceBps = 1000000;
// A byte on an asynchronous line: a start bit, eight data bits, a stop bit.
inline constexpr int kBitsPerByte = 10;

struct PaceOption {
  int bps = kDefaultPaceBps;
  std::string error;  // not empty: the value names no speed (bps stays the default)
};

// "/PACE=" of the command line: digits for 0 to kMaxPaceBps.
PaceOption ParsePace(std::string_view commandLine);

// Seconds a line of `bps` takes for `bytes`; 0 at bps 0.
double PaceSeconds(std::uint64_t bytes, int bps);

// The frames of one animation at the door's pace. Made before the first
// frame is shown; Frame() after each frame waits until every byte shown since
// then would have crossed the line. Time the door spent drawing counts
// toward the wait, so the whole animation takes its bytes at the pace.
class PacedFrames {
 public:
  explicit PacedFrames(Door& door);
  void Frame();

 private:
  Door& door_;
  // The animation's frames leave together when nothing paces them, and each
  // frame in one write when they are paced.
  Display::SendBatch sends_;
  std::uint64_t firstByte_;
  double started_;
  long statusLook_ = -1;
};

}  // namespace tempora
