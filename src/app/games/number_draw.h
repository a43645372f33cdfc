#pragma once
// The four-digit number draw: the caller's four characters against four
// random digits; every position where they agree doubles the payout.
#include <string>
#include <string_view>

#include "app/games/random_source.h"

namespace tempora {

inline constexpr std::size_t kGuessLength = 4;

// Four digits, one draw each (the caller reseeds); "0071" keeps its zeros.
std::string DrawNumber(RandomSource& random);

// 1, doubled for every position at which guess and draw agree: 1, 2, 4, 8
// or 16. Both texts are four characters long.
int NumberMultiplier(std::string_view guess, std::string_view draw);

// The change of the caller's time: the wager times the multiplier less the
// stake when anything matched, the wager lost otherwise.
int NumberAdjustment(int wager, int multiplier);

std::string GuessQuestionText(int wager);
std::string DrawnNumberText(std::string_view draw);
std::string NumberResultText(int wager, int multiplier);

}  // namespace tempora
