#include "app/games/slots.h"

#include <algorithm>

#include "app/ansi_codes.h"
#include "display/number_text.h"

namespace tempora {

namespace {

constexpr auto kSymbolTexts = std::to_array<std::string_view>({
    "\x1b[1;33m  Lemon",
    "\x1b[1;31m Cherry",
    "\x1b[1;35m  Plum ",
    "\x1b[1;36m  Bell ",
    "\x1b[0;33m Orange",
    "\x1b[1;37m  =BAR=",
});
static_assert(kSymbolTexts.size() == kSymbols);

// Multiples by symbol and run length 1 to 5, counted from the left end.
constexpr std::array<std::array<int, kReels>, kSymbols> kLeftPays = {{
    {0, 2, 4, 8, 16},   // Lemon
    {2, 4, 8, 16, 32},  // Cherry
    {0, 0, 0, 8, 16},   // Plum
    {0, 0, 0, 0, 16},   // Bell
    {0, 0, 4, 8, 16},   // Orange
    {0, 0, 0, 0, 64},   // =BAR=
}};

constexpr auto kRightAnchored = std::to_array<int>({Lemon, Cherry, Orange});

constexpr int kSpinPasses = 3;

// Equal symbols from reel `from` on, stepping by `step` (+1 or -1).
int RunFrom(const Reels& reels, int from, int step) {
  int run = 0;
  for (int i = from; i >= 0 && i < kReels && reels[i] == reels[from]; i += step) ++run;
  return run;
}

}  // namespace

Reels SpinReels(RandomSource& random) {
  Reels reels;
  for (int& reel : reels) reel = 1 + DrawIndex(random, kSymbols);
  return reels;
}

int LeftRunPays(int symbol, int run) { return kLeftPays.at(symbol - 1).at(run - 1); }

int RightRunPays(int symbol, int run) {
  const bool pays =
      std::find(kRightAnchored.begin(), kRightAnchored.end(), symbol) != kRightAnchored.end();
  return pays ? LeftRunPays(symbol, run) : 0;
}

int SlotPayout(const Reels& reels) {
  // A run from one end never adds to the run from the other: the best single
  // run pays, so Lemon Lemon Bell Lemon Lemon pays 2, not 4.
  return std::max(LeftRunPays(reels.front(), RunFrom(reels, 0, +1)),
                  RightRunPays(reels.back(), RunFrom(reels, kReels - 1, -1)));
}

int SlotAdjustment(int wager, int best) { return best > 0 ? wager * best - wager : -wager; }

std::string_view SlotSymbolText(int symbol) { return kSymbolTexts.at(symbol - 1); }

std::vector<std::string> ReelFrames(int reel, int result) {
  const std::string at = CursorTo(kReelRow, ReelCol(reel));
  std::vector<std::string> frames;
  frames.reserve(kSpinPasses * kSymbols + 1);
  for (int pass = 0; pass < kSpinPasses; ++pass) {
    for (int symbol = 1; symbol <= kSymbols; ++symbol) {
      frames.push_back(at + std::string(SlotSymbolText(symbol)));
    }
  }
  frames.push_back(at + std::string(SlotSymbolText(result)));
  return frames;
}

std::string SlotResultText(int wager, int best) {
  if (best > 0) {
    return RowCursor(22) + std::string(colour::BrightGreen) + "You have WON " +
           NumText(wager * best) + " minutes!     ";
  }
  return RowCursor(22) + std::string(colour::BrightRed) + "Sorry, you have lost your " +
         NumText(wager) + " minute wager.";
}

}  // namespace tempora
