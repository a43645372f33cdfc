#include "app/games/number_draw.h"

#include "app/games/game_text.h"

namespace tempora {

namespace gt = game_text;

std::string DrawNumber(RandomSource& random) {
  std::string draw;
  for (std::size_t i = 0; i < kGuessLength; ++i)
    draw += static_cast<char>('0' + DrawIndex(random, 10));
  return draw;
}

int NumberMultiplier(std::string_view guess, std::string_view draw) {
  int multiplier = 1;
  for (std::size_t i = 0; i < kGuessLength && i < guess.size() && i < draw.size(); ++i) {
    if (guess[i] == draw[i]) multiplier *= 2;
  }
  return multiplier;
}

int NumberAdjustment(int wager, int multiplier) {
  return multiplier > 1 ? wager * multiplier - wager : -wager;
}

std::string GuessQuestionText(int wager) {
  return gt::Row(17) + std::string(gt::BrightYellow) + "Enter a 4 digit number (Wager is " +
         gt::Num(wager) + " mins): ";
}

std::string DrawnNumberText(std::string_view draw) {
  return gt::Row(18) + std::string(gt::BrightWhite) +
         "The computer has randomly selected =====>  " + std::string(draw);
}

std::string NumberResultText(int wager, int multiplier) {
  if (multiplier > 1) {
    return gt::Row(20) + std::string(gt::BrightGreen) + "You have WON " +
           gt::Num(wager * multiplier) + " minutes!     ";
  }
  return gt::Row(20) + std::string(gt::BrightRed) + "Sorry, you have lost your " + gt::Num(wager) +
         " minute wager -    ";
}

}  // namespace tempora
