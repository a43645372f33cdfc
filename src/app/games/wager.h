#pragma once
// What the three games share before they play: the notice for callers
// without ANSI, and the wager question with its bounds.
#include <string>
#include <string_view>

#include "app/ansi_codes.h"
#include "display/number_text.h"

namespace tempora {

inline constexpr std::string_view kAnsiOnlyNotice =
    "You must be in ANSI graphics mode for this selection!";

// The wager field: two characters at row 15, column 41, so no wager above 99
// can be typed whatever the largest wager is set to.
inline constexpr int kWagerRow = 15;
inline constexpr int kWagerCol = 41;
inline constexpr int kWagerLength = 2;

inline std::string WagerQuestionText(int maxWager) {
  return RowCursor(kWagerRow) + std::string(colour::BrightYellow) +
         "Enter your wager(max=" + NumText(maxWager) + "), or 0 to quit: ";
}

// A wager the question accepts: 0 (the caller quits) to the largest wager.
// The question promises "or 0 to quit", so 0 is accepted whatever the
// largest wager: a sysop's largest wager below 1 leaves no game to play,
// but never holds the caller in the question.
inline bool WagerAccepted(int wager, int maxWager) {
  return wager == 0 || (wager > 0 && wager <= maxWager);
}

}  // namespace tempora
