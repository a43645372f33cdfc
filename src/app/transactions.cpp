/*
 * Moves minutes between the caller's session and the bank account. Deposit and Withdraw reload the
 * account, show a limit, read an amount and test it against a table of checks, so most refusals
 * come before any lock is taken. Commit then repeats the check on the stored record under its
 * lock, applies the change to a copy and hands it to WriteSettlement. The two directions share
 * this path and differ only in their tables, texts and TransactionKind. Until the settlement is
 * delivered, the new values in the bank object are provisional and must be put back on failure.
 */
#include "app/transactions.h"

#include <algorithm>
#include <array>
#include <functional>

#include "app/bank.h"
#include "app/screens.h"
#include "app/settlement.h"
#include "machine/fault.h"

namespace tempora {

namespace {

// The range is tested before the cast, which would otherwise wrap: 32767 + 1 throws here instead
// of being stored as -32768.
std::int16_t Narrow16(int value) {
  if (value < -32768 || value > 32767) throw Fault(err::Overflow, 0, "account field overflow");
  return static_cast<std::int16_t>(value);
}

// Borrows everything but the two numbers, so it must not outlive the check call that builds it.
struct DepositContext {
  int amount;
  // Fractions count: with 14.5 minutes left, 15 is refused and 14 passes.
  double timeRemaining;
  const AccountRecord& account;
  const BankSettings& settings;
  const TimeCapacity& capacity;
};

// Plain function pointers keep the tables constexpr, so the lambdas can capture nothing and must
// take all they need from the context.
struct DepositCheck {
  bool (*fails)(const DepositContext&);
  std::string (*text)(const DepositContext&);
  bool parksCursor;
};

// The order decides which text the caller sees. An amount above both the time left and the daily
// maximum gets the time text. The checks after the second can count on an amount of at least 1.
constexpr std::array kDepositChecks{
    DepositCheck{[](const DepositContext& c) { return c.amount > c.timeRemaining; },
                 [](const DepositContext&) {
                   return std::string("Deposit amount is greater than Time-Remaining!");
                 },
                 true},
    DepositCheck{
        [](const DepositContext& c) { return c.amount < 1; },
        [](const DepositContext&) { return std::string("Deposit value must be greater than 0!"); },
        true},
    DepositCheck{[](const DepositContext& c) {
                   // The counter is net and can be negative, which widens the room: after
                   // withdrawing 20 from a fresh day it is -20, so a maximum of 30 lets 50
                   // through.
                   return c.account.depositedToday + c.amount > c.settings.MaxDepositPerDay;
                 },
                 [](const DepositContext& c) {
                   return "Maximium Deposit-per-day(" + NumText(c.settings.MaxDepositPerDay) +
                          " ) exceeded.";
                 },
                 false},
    DepositCheck{[](const DepositContext& c) {
                   // A balance already at or above the maximum refuses every amount that gets this
                   // far, as the amount is at least 1.
                   return c.account.balance + c.amount > c.settings.MaxBalance;
                 },
                 [](const DepositContext& c) {
                   return "Balance cannot exceed" + NumText(c.settings.MaxBalance) + " minutes!";
                 },
                 true},
    // The BBS can take back only what it gave and what the door added.
    DepositCheck{[](const DepositContext& c) { return !c.capacity.Takes(c.amount); },
                 [](const DepositContext& c) {
                   // The route's own reason goes before the general limit text.
                   if (!c.capacity.refusal.empty()) return std::string(c.capacity.refusal);
                   return BbsTakeLimitText("Deposit", c.capacity.takeable.value_or(0));
                 },
                 true},
};

// Holds no remaining time, because a withdrawal adds to it and cannot run short of it.
struct WithdrawalContext {
  int amount;
  const AccountRecord& account;
  const BankSettings& settings;
  const TimeCapacity& capacity;
};

struct WithdrawalCheck {
  bool (*fails)(const WithdrawalContext&);
  std::string (*text)(const WithdrawalContext&);
  bool parksCursor;
};

constexpr std::array kWithdrawalChecks{
    WithdrawalCheck{[](const WithdrawalContext& c) { return c.amount > c.account.balance; },
                    [](const WithdrawalContext&) {
                      return std::string("Withdrawal Amount exceeds current Balance!");
                    },
                    true},
    WithdrawalCheck{[](const WithdrawalContext& c) { return c.amount < 1; },
                    [](const WithdrawalContext&) {
                      return std::string("Withdrawal Amount must be greater than 0!");
                    },
                    true},
    WithdrawalCheck{[](const WithdrawalContext& c) {
                      // Net like the deposit counter: a deposit of 20 on a fresh day leaves -20
                      // here, so a maximum of 60 allows 80, if the balance covers it.
                      return c.account.withdrawnToday + c.amount > c.settings.MaxWithdrawalPerDay;
                    },
                    [](const WithdrawalContext& c) {
                      return "Maximium withdrawal-per-day(" +
                             NumText(c.settings.MaxWithdrawalPerDay) + ") per day exceeded.";
                    },
                    false},
    WithdrawalCheck{[](const WithdrawalContext& c) { return !c.capacity.gives; },
                    [](const WithdrawalContext& c) {
                      if (!c.capacity.refusal.empty()) return std::string(c.capacity.refusal);
                      return std::string("This BBS cannot receive withdrawn minutes!");
                    },
                    true},
};

// Stops at the first failing check and builds only that check's text. The result is empty when the
// amount passes the whole table.
template <class Checks, class Context>
std::optional<Refusal> FirstFailure(const Checks& checks, const Context& context) {
  for (const auto& check : checks) {
    if (check.fails(context)) return Refusal{check.text(context), check.parksCursor};
  }
  return std::nullopt;
}

// The texts of one transaction: which way the minutes go, where the field
// sits, and the two colours (the deposit's are the withdrawal's swapped).
struct TransactionTexts {
  std::string_view limitWord;  // "deposit" / "withdraw"
  std::string_view prompt;
  // One past the prompt's length: the deposit prompt has 25 characters, so its field starts in
  // column 26.
  int fieldCol;
  std::string_view limitColour;
  std::string_view promptColour;
};

constexpr TransactionTexts kDepositTexts{"deposit", "Enter Amount to Deposit: ", 26,
                                         colour::BrightYellow, colour::BrightCyan};
constexpr TransactionTexts kWithdrawalTexts{"withdraw", "Enter Amount to Withdraw: ", 27,
                                            colour::BrightCyan, colour::BrightYellow};

// Shows the limit and the prompt, reads the amount.
int AskAmount(Bank& bank, const TransactionTexts& texts, int limit) {
  const std::string limitText = "You can " + std::string(texts.limitWord) + " up to" +
                                NumText(limit) + " minutes at this time.";
  if (bank.Ansi()) {
    bank.Show(RowCursor(16) + std::string(texts.limitColour) + limitText);
    bank.Show(RowCursor(18) + std::string(texts.promptColour) + std::string(texts.prompt) +
              std::string(colour::BrightWhite));
  } else {
    bank.Show(limitText);
    bank.NewLines(1);
    bank.Show(texts.prompt);
  }
  return ReadAmount(bank.InputField(3, 18, texts.fieldCol));
}

// One transaction: which checks it passes, how it changes the record, and
// which way the caller's time moves.
struct TransactionKind {
  std::optional<Refusal> (*check)(Bank& bank, int amount, const AccountRecord& stored);
  void (*apply)(AccountRecord& account, int amount);
  // Depositing 30 changes the adjustment by -30, withdrawing 30 by +30.
  int timeSign;  // the change of SessionAdjustment per minute moved
  JournalEvent event;
};

// Passes no capacity, so the default one applies: what the route can take was judged in Deposit,
// and this check is for the stored record and the time left.
const TransactionKind kDeposit{[](Bank& bank, int amount, const AccountRecord& stored) {
                                 return CheckDeposit(amount, bank.TimeRemaining(), stored,
                                                     bank.settings);
                               },
                               ApplyDeposit, -1, JournalEvent::Deposit};

const TransactionKind kWithdrawal{[](Bank& bank, int amount, const AccountRecord& stored) {
                                    return CheckWithdrawal(amount, stored, bank.settings);
                                  },
                                  ApplyWithdrawal, +1, JournalEvent::Withdrawal};

// The accepted change goes to the account file and through the time route
// to the BBS as one step (settlement.h). The record is read again under its
// lock and the change applied to what is stored: the same caller on another
// node (or a name that shares its first 40 characters) may have changed it
// since this door read it, and the limits hold against the stored counters.
// When the stored record no longer allows the amount, the caller gets the
// refusal it earns now. A change the route could not deliver is taken back
// and the session goes on; a failure that ends the session is taken back
// before the error ends it. Only a change that stands goes into the
// journal.
void Commit(Bank& bank, const TransactionKind& kind, int amount) {
  // False means that the change does not stand and that the caller has already been told why.
  const bool stands =
      WithIntentLog(BankIntentPlace(bank), bank.lockPatience, [&](IntentLog& intent) {
        bank.FollowAccountFile();
        // The lock object lives to the end of the lambda, so the record read here is still held
        // when the settlement is written.
        AccountFile::LockedRecord held = bank.accountFile.Lock(bank.accountRecordNumber);
        const AccountRecord before = held.Read();
        AccountRecord after = before;
        // Only the copy is rolled over; `before` stays as read, for the settlement and for taking
        // the change back.
        RollOverDay(after, bank.Today());
        // Must come before SessionAdjustment changes, since TimeRemaining includes it. With 40
        // minutes left, a deposit of 30 would otherwise be tested against 10 and refused.
        if (auto refusal = kind.check(bank, amount, after)) {
          // The session takes over the stored figures that caused the refusal, so its copy no
          // longer shows the outdated ones.
          bank.account = after;
          ShowRefusal(bank, *refusal);
          return false;
        }
        // An overflow thrown here needs no undoing, as the session's account and adjustment are
        // still untouched.
        kind.apply(after, amount);
        // Kept so that a repeated attempt starts from the same adjustment and does not count the
        // amount twice.
        const double adjustmentBefore = bank.SessionAdjustment;
        bank.SessionAdjustment += kind.timeSign * amount;
        // Set ahead of the settlement, so both catches and the undelivered case below have to put
        // `before` back.
        bank.account = after;
        Delivery delivery = Delivery::Delivered;
        try {
          delivery =
              WriteSettlement(bank, intent, adjustmentBefore, AccountPart{held, before, after},
                              bank.JournalEntryFor(kind.event, amount));
        } catch (const IntentsPending&) {
          // Tried again once the killed door's change is complete.
          bank.SessionAdjustment = adjustmentBefore;
          bank.account = before;
          throw;
        } catch (const Fault&) {
          bank.account = before;
          throw;
        }
        if (delivery == Delivery::NotDelivered) {
          bank.account = before;
          ShowRefusal(bank, UndeliveredRefusal());
          return false;
        }
        return true;
      });
  // The refusal is on the screen already and must stay there.
  if (!stands) return;
  bank.ClearWorkArea();
  ShowWrittenBalance(bank);
}

}  // namespace

// With 60 a day and 45 deposited, 20 minutes left, and a balance of 490 under a maximum of 500,
// the parts are 15, 20 and 10, so the limit is 10. A takeable of 5 lowers it to 5.
int DepositLimitNow(const AccountRecord& account, const BankSettings& settings, int minutesLeft,
                    const TimeCapacity& capacity) {
  const int limit = std::min({settings.MaxDepositPerDay - account.depositedToday, minutesLeft,
                              settings.MaxBalance - account.balance});
  return capacity.takeable ? std::min(limit, *capacity.takeable) : limit;
}

// With a maximum of 60, a net counter of -20 and a balance of 50, the result is the smaller of 80
// and 50.
int WithdrawalLimitNow(const AccountRecord& account, const BankSettings& settings,
                       const TimeCapacity& capacity) {
  if (!capacity.gives) return 0;
  return std::min<int>(settings.MaxWithdrawalPerDay - account.withdrawnToday, account.balance);
}

std::string BbsTakeLimitText(std::string_view what, int takeable) {
  return std::string(what) + " cannot exceed" + NumText(takeable) + " minutes on this BBS!";
}

std::optional<Refusal> CheckDeposit(int amount, double timeRemaining, const AccountRecord& account,
                                    const BankSettings& settings, const TimeCapacity& capacity) {
  return FirstFailure(kDepositChecks,
                      DepositContext{amount, timeRemaining, account, settings, capacity});
}

std::optional<Refusal> CheckWithdrawal(int amount, const AccountRecord& account,
                                       const BankSettings& settings, const TimeCapacity& capacity) {
  return FirstFailure(kWithdrawalChecks, WithdrawalContext{amount, account, settings, capacity});
}

Refusal UndeliveredRefusal() {
  return Refusal{"Your time could not reach the BBS: nothing was changed!", true};
}

void ShowRefusal(Bank& bank, const Refusal& refusal) {
  if (!bank.Ansi()) {
    bank.Show(refusal.text);
    return;
  }
  bank.Show(RowCursor(20) + std::string(colour::BrightRed) + refusal.text +
            (refusal.parksCursor ? RowCursor(22) : std::string()));
}

// Works on a copy that is assigned last, so an overflow in any field leaves the account whole.
// Depositing 30 with counters 10 and 5 and a balance of 100 gives 40, -25 and 130.
void ApplyDeposit(AccountRecord& account, int amount) {
  AccountRecord changed = account;
  changed.depositedToday = Narrow16(account.depositedToday + amount);
  changed.withdrawnToday = Narrow16(account.withdrawnToday - amount);
  changed.balance = Narrow16(account.balance + amount);
  account = changed;
}

// The exact reverse of ApplyDeposit: withdrawing the same 30 brings 40, -25 and 130 back to 10, 5
// and 100.
void ApplyWithdrawal(AccountRecord& account, int amount) {
  AccountRecord changed = account;
  changed.balance = Narrow16(account.balance - amount);
  changed.withdrawnToday = Narrow16(account.withdrawnToday + amount);
  changed.depositedToday = Narrow16(account.depositedToday - amount);
  account = changed;
}

void Deposit(Bank& bank) {
  bank.ReloadAccount();
  RollOverDay(bank.account, bank.Today());
  // Asked once and used for both the limit and the check, so the amount is judged by the same
  // capacity the caller was shown.
  const TimeCapacity capacity = bank.Capacity();
  const int limit =
      DepositLimitNow(bank.account, bank.settings, bank.door.record.minutesLeft, capacity);
  const int amount = AskAmount(bank, kDepositTexts, limit);
  if (auto refusal =
          CheckDeposit(amount, bank.TimeRemaining(), bank.account, bank.settings, capacity)) {
    ShowRefusal(bank, *refusal);
    return;
  }
  // The check above used the session's copy, which may be out of date once the caller has typed;
  // Commit decides on the stored record.
  Commit(bank, kDeposit, amount);
}

void Withdraw(Bank& bank) {
  bank.ReloadAccount();
  RollOverDay(bank.account, bank.Today());
  const TimeCapacity capacity = bank.Capacity();
  // When the route can give nothing the limit shown is 0, yet an amount is still asked for, and
  // the checks refuse whatever is typed.
  const int limit = WithdrawalLimitNow(bank.account, bank.settings, capacity);
  const int amount = AskAmount(bank, kWithdrawalTexts, limit);
  if (auto refusal = CheckWithdrawal(amount, bank.account, bank.settings, capacity)) {
    ShowRefusal(bank, *refusal);
    return;
  }
  Commit(bank, kWithdrawal, amount);
}

}  // namespace tempora
