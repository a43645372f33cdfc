#pragma once
// The slot machine: five reels of six symbols, spun all at once, then paid
// by the best run of equal symbols counted from the left end or (for Lemon,
// Cherry and Orange only) from the right end.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/games/random_source.h"

namespace tempora {

inline constexpr int kReels = 5;
inline constexpr int kSymbols = 6;
inline constexpr int kReelRow = 19;

enum SlotSymbol : int { Lemon = 1, Cherry, Plum, Bell, Orange, Bar };

// Symbol numbers 1 to 6, reel 1 first.
using Reels = std::array<int, kReels>;

// Five draws (the caller reseeds), reel 1 first.
Reels SpinReels(RandomSource& random);

// The multiple of the wager paid for a run of `run` equal symbols (1 to 5)
// counted from an end; 0 pays nothing. Left-anchored runs: every symbol.
int LeftRunPays(int symbol, int run);
// Right-anchored runs: the same values for Lemon, Cherry and Orange; nothing
// for the others.
int RightRunPays(int symbol, int run);

// The best multiple over the runs from both ends; 0 when nothing pays.
int SlotPayout(const Reels& reels);

// The change of the caller's time for a wager and the payout multiple.
int SlotAdjustment(int wager, int best);

std::string_view SlotSymbolText(int symbol);
inline int ReelCol(int reel) { return 10 * reel; }

// The frames of one reel: three passes over symbols 1 to 6, then the result.
std::vector<std::string> ReelFrames(int reel, int result);
std::string SlotResultText(int wager, int best);

}  // namespace tempora
