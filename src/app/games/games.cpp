// The three games on the screen. Each one draws its chance and settles the
// play (the adjustment booked and reported) before it shows the first frame;
// the frames and texts that follow are the same as they would be otherwise.
// The frames go out at the door's pace (output_pace.h): the seconds the
// bytes would take on a serial line of that speed.
#include "app/games/games.h"

#include <string>

#include "app/bank.h"
#include "app/games/number_draw.h"
#include "app/games/play.h"
#include "app/games/race.h"
#include "app/games/slots.h"
#include "door/output_pace.h"

namespace tempora {

namespace {

constexpr RegisteredGame kGames[] = {
    {'R', "race", PlayRace},
    {'S', "slots", PlaySlots},
    {'L', "numbers", PlayNumbers},
};

constexpr int kCarRow = 21;
constexpr int kCarCol = 47;
constexpr int kGuessRow = 17;
constexpr int kGuessCol = 44;
constexpr int kSlotArtRow = 16;
constexpr int kSlotResultRow = 22;
constexpr int kBrightWhite = 15;

int AskCar(Bank& bank, int wager) {
  for (;;) {
    bank.Show(CarQuestionText(wager));
    const int car = ReadAmount(bank.InputField(1, kCarRow, kCarCol));
    if (car >= 1 && car <= kRaceCars) return car;
  }
}

std::string AskGuess(Bank& bank, int wager) {
  for (;;) {
    bank.Show(GuessQuestionText(wager));
    std::string guess = bank.InputField(static_cast<int>(kGuessLength), kGuessRow, kGuessCol);
    if (guess.size() == kGuessLength) return guess;
  }
}

}  // namespace

void PlayRace(Bank& bank) {
  if (!AnsiOnly(bank, AfterNotice::WaitForEnter)) return;
  const int wager = WagerPrompt(bank);
  if (wager == 0) return;
  for (int car = 1; car <= kRaceCars; ++car) bank.Show(TrackText(car));
  const int chosen = AskCar(bank, wager);

  const Race race = DrawRace(ReseededRandom(bank));
  if (!Settle(bank, PlayRace, wager, RaceAdjustment(wager, chosen, race.winner()))) return;

  // Each step goes out at the door's pace, as the line it was drawn for
  // carried it.
  PacedFrames frames(bank.door);
  for (const RaceStep& step : race.steps) {
    bank.ShowAt(RaceStepText(step), 0, 0, kBrightWhite);
    frames.Frame();
  }
  bank.Show(RaceResultText(wager, chosen, race.winner()));
  frames.Frame();
}

void PlaySlots(Bank& bank) {
  if (!AnsiOnly(bank, AfterNotice::Wait3Seconds)) return;
  const int wager = WagerPrompt(bank);
  if (wager == 0) return;

  const Reels reels = SpinReels(ReseededRandom(bank));
  const int best = SlotPayout(reels);
  if (!Settle(bank, PlaySlots, wager, SlotAdjustment(wager, best))) return;

  bank.Show(RowCursor(kSlotArtRow));
  bank.door.ShowRawFile(kSlotArt);
  // Each reel spins and stops before the next one starts, a frame at a
  // time at the door's pace.
  PacedFrames frames(bank.door);
  for (int reel = 1; reel <= kReels; ++reel) {
    for (const std::string& frame : ReelFrames(reel, reels[reel - 1])) {
      bank.Show(frame);
      frames.Frame();
    }
  }
  bank.Show(RowCursor(kSlotResultRow) + " ");
  bank.Show(SlotResultText(wager, best));
  frames.Frame();
}

void PlayNumbers(Bank& bank) {
  if (!AnsiOnly(bank, AfterNotice::Wait3Seconds)) return;
  const int wager = WagerPrompt(bank);
  if (wager == 0) return;
  const std::string guess = AskGuess(bank, wager);

  const std::string draw = DrawNumber(ReseededRandom(bank));
  const int multiplier = NumberMultiplier(guess, draw);
  if (!Settle(bank, PlayNumbers, wager, NumberAdjustment(wager, multiplier))) return;

  PacedFrames frames(bank.door);
  bank.Show(DrawnNumberText(draw));
  frames.Frame();
  bank.Show(NumberResultText(wager, multiplier));
  frames.Frame();
}

std::span<const RegisteredGame> Games() { return kGames; }

std::string_view JournalName(void (*play)(Bank& bank)) {
  for (const RegisteredGame& game : kGames) {
    if (game.play == play) return game.journalName;
  }
  return {};
}

}  // namespace tempora
