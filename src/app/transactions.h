#pragma once
// Deposits and withdrawals: how much may be moved now, the checks a typed
// amount must pass (in their fixed order, the first failure refusing it), and
// the change an accepted amount makes to the account. The limits are shown
// to the caller but not enforced as such; the checks test their parts one by
// one.
#include <optional>
#include <string>
#include <string_view>

#include "app/account_record.h"
#include "app/settings.h"
#include "app/time_route.h"

namespace tempora {

class Bank;

// The smallest of MaxDepositPerDay - depositedToday, minutesLeft and
// MaxBalance - balance, and of what the BBS can take back when it bounds
// that. Negative when the maximum balance was lowered below a stored
// balance.
int DepositLimitNow(const AccountRecord& account, const BankSettings& settings, int minutesLeft,
                    const TimeCapacity& capacity = {});
// The smaller of MaxWithdrawalPerDay - withdrawnToday and balance; 0 when
// no minute given can reach the BBS.
int WithdrawalLimitNow(const AccountRecord& account, const BankSettings& settings,
                       const TimeCapacity& capacity = {});

// The refusal of an amount above what the BBS can take back: `what` is
// "Deposit" or "Wager".
std::string BbsTakeLimitText(std::string_view what, int takeable);

struct Refusal {
  std::string text;
  // Texts other than the two per-day ones leave an ANSI caller's cursor on
  // row 22.
  bool parksCursor = true;
  bool operator==(const Refusal&) const = default;
};

// The first check the amount fails, or nothing when it is accepted.
// `timeRemaining` is the menu's snapshot plus the session adjustment. What
// the BBS can take and give is checked last, after the bank's own limits.
std::optional<Refusal> CheckDeposit(int amount, double timeRemaining, const AccountRecord& account,
                                    const BankSettings& settings,
                                    const TimeCapacity& capacity = {});
std::optional<Refusal> CheckWithdrawal(int amount, const AccountRecord& account,
                                       const BankSettings& settings,
                                       const TimeCapacity& capacity = {});

// The text of a change the time route could not deliver (taken back, the
// session going on).
Refusal UndeliveredRefusal();
// A refusal as the caller sees it: ANSI callers on row 20 in bright red (the
// cursor then parked on row 22 when the refusal says so), plain callers the
// bare text.
void ShowRefusal(Bank& bank, const Refusal& refusal);

// The daily counters are net: each transaction raises one and lowers the
// other by the amount. A field leaving 16 bits throws Fault 6.
void ApplyDeposit(AccountRecord& account, int amount);
void ApplyWithdrawal(AccountRecord& account, int amount);

// Options "D" and "W" of the menu.
void Deposit(Bank& bank);
void Withdraw(Bank& bank);

}  // namespace tempora
