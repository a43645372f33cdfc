/*
 * Shows the bank's figures as rows handed to one helper that serves both ANSI and plain callers.
 * ShowBalance reloads the account and passes on to ShowWrittenBalance, which rolls the day over
 * and refreshes the time before it works out any figure. ShowLimits prints settings and program
 * details without touching the account.
 */
#include "app/screens.h"

#include <initializer_list>
#include <string>

#include "app/bank.h"
#include "app/transactions.h"

namespace tempora {

namespace {

// The colour is only a view, so its characters must outlive the call; the text is owned because it
// is assembled on the spot.
struct ScreenLine {
  int row;
  std::string_view colour;
  std::string text;
};

// ANSI callers get each line at its row in its colour; plain callers the bare
// line and a line end.
void ShowLines(Bank& bank, std::initializer_list<ScreenLine> lines) {
  // Rows matter only to ANSI callers: the gap between 18 and 20 does not appear in plain output.
  for (const ScreenLine& line : lines) {
    if (bank.Ansi()) {
      bank.Show(RowCursor(line.row) + std::string(line.colour) + line.text);
    } else {
      bank.Show(line.text);
      bank.NewLines(1);
    }
  }
}

}  // namespace

void ShowBalance(Bank& bank) {
  bank.ReloadAccount();
  ShowWrittenBalance(bank);
}

void ShowWrittenBalance(Bank& bank) {
  RollOverDay(bank.account, bank.Today());
  // The minutes of this moment, not of the last status refresh.
  bank.door.display.UpdateTime();
  // The deposit limit gets this figure unadjusted, while the last row adds SessionAdjustment: 40
  // left with an adjustment of -15 shows 25.
  const int minutesLeft = bank.door.record.minutesLeft;
  ShowLines(
      bank,
      {
          {16, colour::BrightWhite,
           "Your current Balance is" + NumText(bank.account.balance) + " minutes."},
          {17, colour::BrightYellow,
           "You can deposit up to" +
               NumText(DepositLimitNow(bank.account, bank.settings, minutesLeft, bank.Capacity())) +
               " minutes at this time."},
          {18, colour::BrightCyan,
           "You can withdraw up to" +
               NumText(WithdrawalLimitNow(bank.account, bank.settings, bank.Capacity())) +
               " minutes at this time."},
          {20, colour::BrightMagenta,
           "You have" + NumText(minutesLeft + bank.SessionAdjustment) +
               " minutes remaining today."},
      });
}

void ShowLimits(Bank& bank) {
  const BankSettings& s = bank.settings;
  const SessionRecord& record = bank.door.record;
  // NumText supplies the blank before a non-negative number, so the texts end without one: 300
  // reads "is 300 minutes."
  ShowLines(
      bank,
      {
          {16, colour::BrightWhite,
           "Your maximum account balance is" + NumText(s.MaxBalance) + " minutes."},
          {17, colour::BrightYellow,
           "Your maximum deposit-per-day is" + NumText(s.MaxDepositPerDay) + " minutes."},
          {18, colour::BrightCyan,
           "Your maximum withdrawal-per-day is" + NumText(s.MaxWithdrawalPerDay) + " minutes."},
          {20, colour::BrightMagenta,
           "Your maximum wager on any game is" + NumText(s.MaxWager) + " minutes."},
          {22, colour::BrightRed,
           record.doorName + " " + record.doorVersion + "  OpSys=" + std::string(1, s.Multitasker)},
      });
}

}  // namespace tempora
