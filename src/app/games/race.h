#pragma once
// The car race: five cars start at column 1 of rows 16 to 20 and move one
// column at a time, a random car per step, until one reaches column 60. The
// whole race is drawn before any of it is shown, so the outcome is settled
// (and reported) before the caller sees the first step.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/games/random_source.h"

namespace tempora {

inline constexpr int kRaceCars = 5;
inline constexpr int kRaceStart = 1;
inline constexpr int kRaceFinish = 60;      // the position that wins
inline constexpr int kFinishLineCol = 63;   // " |": the bar stands at column 64
inline constexpr int kRaceWinMultiple = 5;  // stake included

// One step: which car moved and the column it moved to.
struct RaceStep {
  int car = 0;  // 1 to 5
  int position = 0;
  bool operator==(const RaceStep&) const = default;
};

struct Race {
  std::vector<RaceStep> steps;
  int winner() const { return steps.empty() ? 0 : steps.back().car; }
  bool operator==(const Race&) const = default;
};

// Draws steps from `random` (one value per step; the caller reseeds) until a
// car reaches the finish.
Race DrawRace(RandomSource& random);

// The change of the caller's time: four wagers won for the right car (five
// paid, one of them the stake), the wager lost otherwise.
int RaceAdjustment(int wager, int chosenCar, int winner);

// Screen row of car k.
inline int CarRow(int car) { return 15 + car; }

// The car's colour sequence and body: ESC "[1;33m O1=o" for car 1, and so on.
std::string_view CarText(int car);

// The car at the start and the finish line of its row.
std::string TrackText(int car);
// The car drawn at its new position; shown in colour 15.
std::string RaceStepText(const RaceStep& step);
std::string CarQuestionText(int wager);
std::string RaceResultText(int wager, int chosenCar, int winner);

}  // namespace tempora
