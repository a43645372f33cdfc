#include "door/output_pace.h"

#include <algorithm>
#include <optional>

#include "door/command_line.h"
#include "door/door.h"

namespace tempora {

namespace {

constexpr double kSecondsPerDay = 86400;
// Less than this is no wait: the time of day in seconds cannot always
// resolve it, and a wait that moves no clock would be asked for again.
constexpr double kShortestWait = 1e-6;

double SecondsSince(Clock& clock, double then) {
  double since = clock.Now() - then;
  if (since < 0) since += kSecondsPerDay;  // midnight passed
  return since;
}

}  // namespace

PaceOption ParsePace(std::string_view commandLine) {
  PaceOption pace;
  const std::optional<std::string> value = OptionValue(commandLine, "/PACE=");
  if (!value) return pace;
  // Capped while read: a long run of digits never overflows.
  long bps = 0;
  bool digits = !value->empty();
  for (char c : *value) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    bps = std::min<long>(bps * 10 + (c - '0'), kMaxPaceBps + 1L);
  }
  if (!digits || bps > kMaxPaceBps) {
    pace.error = "/PACE=" + *value + ": not a line speed (0 to " + std::to_string(kMaxPaceBps) +
                 " bits a second; 0 for no pacing)";
    return pace;
  }
  pace.bps = static_cast<int>(bps);
  return pace;
}

double PaceSeconds(std::uint64_t bytes, int bps) {
  if (bps <= 0) return 0;
  return static_cast<double>(bytes) * kBitsPerByte / bps;
}

PacedFrames::PacedFrames(Door& door)
    : door_(door),
      sends_(door.display),
      firstByte_(door.display.TextBytes()),
      started_(door.machine().clock.Now()) {}

void PacedFrames::Frame() {
  if (door_.paceBps <= 0) return;
  const double due = PaceSeconds(door_.display.TextBytes() - firstByte_, door_.paceBps);
  const double left = due - SecondsSince(door_.machine().clock, started_);
  if (left <= kShortestWait) return;
  // The frame is on the line before the wait that paces it.
  door_.display.SendHeld();
  door_.PacedWait(left, statusLook_);
}

void Door::PacedWait(double seconds, long& statusLook) {
  Clock& clock = machine_.clock;
  const double start = clock.Now();
  for (;;) {
    // A hang-up ends the session at once, as it does before any output.
    if (record.localMode == 0) {
      display.CheckCarrier();
    } else {
      CheckLocalHangUp();
    }
    StatusClock(statusLook);
    const double left = seconds - SecondsSince(clock, start);
    if (left <= kShortestWait) return;
    // The sysop's monitor shows the frame for as long as the caller sees it.
    machine_.console.Flush();
    clock.WaitForHangUp(std::min(left, SecondsToStatusMark()),
                        record.localMode == 0 ? &line() : nullptr);
  }
}

}  // namespace tempora
