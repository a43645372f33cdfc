#include "app/games/race.h"

#include "app/games/game_text.h"

namespace tempora {

namespace gt = game_text;

namespace {

constexpr std::array<std::string_view, kRaceCars> kCarTexts = {
    "\x1b[1;33m O1=o", "\x1b[1;32m O2=o", "\x1b[1;35m O3=o", "\x1b[1;36m O4=o", "\x1b[1;37m O5=o",
};

}  // namespace

Race DrawRace(RandomSource& random) {
  std::array<int, kRaceCars> position;
  position.fill(kRaceStart);
  Race race;
  for (;;) {
    const int car = 1 + DrawIndex(random, kRaceCars);
    const int moved = ++position[car - 1];
    race.steps.push_back({car, moved});
    if (moved >= kRaceFinish) return race;
  }
}

int RaceAdjustment(int wager, int chosenCar, int winner) {
  return chosenCar == winner ? (kRaceWinMultiple - 1) * wager : -wager;
}

std::string_view CarText(int car) { return kCarTexts.at(car - 1); }

std::string TrackText(int car) {
  return gt::Cursor(CarRow(car), kRaceStart) + std::string(CarText(car)) +
         gt::Cursor(CarRow(car), kFinishLineCol) + " |";
}

std::string RaceStepText(const RaceStep& step) {
  return gt::Cursor(CarRow(step.car), step.position) + std::string(CarText(step.car));
}

std::string CarQuestionText(int wager) {
  // In the wager question's colour: without a colour of its own the text
  // would take the bank's black on black and stay unseen.
  return gt::Row(21) + std::string(gt::BrightYellow) + "Place your " + gt::Num(wager) +
         "-minute bet on which car(1-5)? ";
}

std::string RaceResultText(int wager, int chosenCar, int winner) {
  std::string text =
      gt::Row(21) + std::string(gt::BrightWhite) + "The winner was Car #" + gt::Num(winner);
  if (winner == chosenCar) {
    text += std::string(gt::BrightGreen) + ".  You have WON" + gt::Num(kRaceWinMultiple * wager) +
            " minutes!!" + gt::Row(22);
  } else {
    text += std::string(gt::BrightRed) + ".  Sorry, you have lost your" + gt::Num(wager) +
            " minute wager" + gt::Row(22);
  }
  return text;
}

}  // namespace tempora
