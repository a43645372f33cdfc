/*
 * Draws the number, scores the guess against it and words the outcome. The result of
 * NumberMultiplier feeds both NumberAdjustment and NumberResultText, and both take 1 to mean that
 * nothing matched.
 */
#include "app/games/number_draw.h"

#include "app/ansi_codes.h"
#include "display/number_text.h"

namespace tempora {

std::string DrawNumber(RandomSource& random) {
  std::string draw;
  for (std::size_t i = 0; i < kGuessLength; ++i)
    draw += static_cast<char>('0' + DrawIndex(random, 10));
  return draw;
}

int NumberMultiplier(std::string_view guess, std::string_view draw) {
  int multiplier = 1;
  // Only equal positions count, not equal digits elsewhere: 1234 against 1943 agrees in the first
  // place alone and gives 2.
  for (std::size_t i = 0; i < kGuessLength && i < guess.size() && i < draw.size(); ++i) {
    if (guess[i] == draw[i]) multiplier *= 2;
  }
  return multiplier;
}

int NumberAdjustment(int wager, int multiplier) {
  return multiplier > 1 ? wager * multiplier - wager : -wager;
}

std::string GuessQuestionText(int wager) {
  return RowCursor(17) + std::string(colour::BrightYellow) + "Enter a 4 digit number (Wager is " +
         NumText(wager) + " mins): ";
}

std::string DrawnNumberText(std::string_view draw) {
  return RowCursor(18) + std::string(colour::BrightWhite) +
         "The computer has randomly selected =====>  " + std::string(draw);
}

std::string NumberResultText(int wager, int multiplier) {
  if (multiplier > 1) {
    // The stake is included here: a wager of 10 at multiplier 4 reads 40, while the adjustment is
    // 30.
    return RowCursor(20) + std::string(colour::BrightGreen) + "You have WON " +
           NumText(wager * multiplier) + " minutes!     ";
  }
  return RowCursor(20) + std::string(colour::BrightRed) + "Sorry, you have lost your " +
         NumText(wager) + " minute wager -    ";
}

}  // namespace tempora
