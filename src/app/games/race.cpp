/*
 * Draws a whole car race, works out what it is worth and renders it as screen texts. DrawRace
 * records every step in order, and the same steps give both the frames and the winner, so the
 * picture cannot disagree with the outcome.
 */
#include "app/games/race.h"

#include "app/ansi_codes.h"
#include "display/number_text.h"

namespace tempora {

namespace {

constexpr auto kCarTexts = std::to_array<std::string_view>({
    "\x1b[1;33m O1=o",
    "\x1b[1;32m O2=o",
    "\x1b[1;35m O3=o",
    "\x1b[1;36m O4=o",
    "\x1b[1;37m O5=o",
});
static_assert(kCarTexts.size() == kRaceCars);

}  // namespace

Race DrawRace(RandomSource& random) {
  std::array<int, kRaceCars> position;
  position.fill(kRaceStart);
  Race race;
  for (;;) {
    const int car = 1 + DrawIndex(random, kRaceCars);
    // A car needs 59 moves from column 1 to 60. All five can stand at 59 after 290 steps, so a
    // race takes 59 to 291.
    const int moved = ++position[car - 1];
    race.steps.push_back({car, moved});
    // Returning on the winning step keeps the winner last, which Race::winner() relies on.
    if (moved >= kRaceFinish) return race;
  }
}

int RaceAdjustment(int wager, int chosenCar, int winner) {
  return chosenCar == winner ? (kRaceWinMultiple - 1) * wager : -wager;
}

std::string_view CarText(int car) { return kCarTexts.at(car - 1); }

std::string TrackText(int car) {
  return CursorTo(CarRow(car), kRaceStart) + std::string(CarText(car)) +
         CursorTo(CarRow(car), kFinishLineCol) + " |";
}

std::string RaceStepText(const RaceStep& step) {
  // The blank that opens each car text wipes the car's old first character, so steps must go one
  // column at a time and be shown in order.
  return CursorTo(CarRow(step.car), step.position) + std::string(CarText(step.car));
}

std::string CarQuestionText(int wager) {
  // In the wager question's colour: without a colour of its own the text
  // would take the bank's black on black and stay unseen.
  return RowCursor(21) + std::string(colour::BrightYellow) + "Place your " + NumText(wager) +
         "-minute bet on which car(1-5)? ";
}

std::string RaceResultText(int wager, int chosenCar, int winner) {
  std::string text =
      RowCursor(21) + std::string(colour::BrightWhite) + "The winner was Car #" + NumText(winner);
  if (winner == chosenCar) {
    // Names the five wagers paid, stake included; the adjustment for the same win is four.
    text += std::string(colour::BrightGreen) + ".  You have WON" +
            NumText(kRaceWinMultiple * wager) + " minutes!!" + RowCursor(22);
  } else {
    text += std::string(colour::BrightRed) + ".  Sorry, you have lost your" + NumText(wager) +
            " minute wager" + RowCursor(22);
  }
  return text;
}

}  // namespace tempora
