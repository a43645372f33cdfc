/*
 * Checks the rules for deposits and withdrawals directly on account records, with no session or
 * files. The check functions return the first refusal that applies or nothing, the limit functions
 * compute the largest amount allowed now, and the apply functions change the record. Checks and
 * limits share the same settings and must agree on the daily net counters, which the apply
 * functions move in opposite directions.
 */
#include "app/transactions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/fault.h"

namespace tempora {
namespace {

// The name and date are fixed so that whole records can be compared with ==. The casts narrow to
// the record's 16-bit fields, so arguments must lie within -32768 to 32767.
AccountRecord Account(int balance, int depositedToday, int withdrawnToday) {
  AccountRecord account = NewAccountRecord("Ann Caller", "12-22-2026");
  account.balance = static_cast<std::int16_t>(balance);
  account.depositedToday = static_cast<std::int16_t>(depositedToday);
  account.withdrawnToday = static_cast<std::int16_t>(withdrawnToday);
  return account;
}

// The 300 is the highest balance, and the two 60s are the daily limits for deposits and
// withdrawals; the expected messages and limits below are worked out from them.
const BankSettings kSettings{300, 10, 60, 60, 'S'};

// The order is time remaining, amount above zero, daily limit, balance. Rows that break two rules
// pin it: 70 with 40 minutes left exceeds both the time and the limit of 60, and only the time is
// reported. Equality passes each check, as with 50 + 10 = 60 for the day or 290 + 10 = 300 for the
// balance.
TEST(Deposit, ChecksInOrderAndRefusesWithTheFirstFailure) {
  struct Case {
    std::string name;
    int amount;
    double timeRemaining;
    AccountRecord account;
    std::optional<Refusal> expected;
  };
  const Case cases[] = {
      {"more than the time remaining", 50, 40, Account(0, 0, 0),
       Refusal{"Deposit amount is greater than Time-Remaining!", true}},
      {"time is checked before the daily limit", 70, 40, Account(0, 0, 0),
       Refusal{"Deposit amount is greater than Time-Remaining!", true}},
      {"zero", 0, 40, Account(0, 0, 0), Refusal{"Deposit value must be greater than 0!", true}},
      {"zero with no time left passes the time check first", 0, 0, Account(0, 0, 0),
       Refusal{"Deposit value must be greater than 0!", true}},
      {"negative", -5, 40, Account(0, 0, 0),
       Refusal{"Deposit value must be greater than 0!", true}},
      {"daily limit", 20, 100, Account(0, 50, -50),
       Refusal{"Maximium Deposit-per-day( 60 ) exceeded.", false}},
      {"daily limit before the balance", 20, 100, Account(290, 50, -50),
       Refusal{"Maximium Deposit-per-day( 60 ) exceeded.", false}},
      {"balance", 20, 100, Account(290, 0, 0), Refusal{"Balance cannot exceed 300 minutes!", true}},
      {"clamped huge amount", 32767, 100, Account(0, 0, 0),
       Refusal{"Deposit amount is greater than Time-Remaining!", true}},
      {"equal to the time remaining", 40, 40, Account(0, 0, 0), std::nullopt},
      {"up to the daily limit", 10, 100, Account(0, 50, -50), std::nullopt},
      {"up to the balance", 10, 100, Account(290, 0, 0), std::nullopt},
      {"a net withdrawal today leaves room", 60, 100, Account(30, -30, 30), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckDeposit(c.amount, c.timeRemaining, c.account, kSettings), c.expected);
  }
}

// Here the balance comes first, then the amount above zero, then the daily limit: 80 from a
// balance of 70 breaks the first and last rules and reports the balance. After a net deposit of 20
// the counter is -20, so withdrawing 80 just reaches 60.
TEST(Withdraw, ChecksInOrderAndRefusesWithTheFirstFailure) {
  struct Case {
    std::string name;
    int amount;
    AccountRecord account;
    std::optional<Refusal> expected;
  };
  const Case cases[] = {
      {"more than the balance", 20, Account(10, 0, 0),
       Refusal{"Withdrawal Amount exceeds current Balance!", true}},
      {"balance is checked before the daily limit", 80, Account(70, 0, 0),
       Refusal{"Withdrawal Amount exceeds current Balance!", true}},
      {"zero", 0, Account(10, 0, 0), Refusal{"Withdrawal Amount must be greater than 0!", true}},
      {"negative", -1, Account(10, 0, 0),
       Refusal{"Withdrawal Amount must be greater than 0!", true}},
      {"daily limit", 5, Account(100, -60, 60),
       Refusal{"Maximium withdrawal-per-day( 60) per day exceeded.", false}},
      {"the whole balance", 10, Account(10, 0, 0), std::nullopt},
      {"up to the daily limit", 10, Account(100, -50, 50), std::nullopt},
      {"a net deposit today leaves room", 80, Account(100, 20, -20), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckWithdrawal(c.amount, c.account, kSettings), c.expected);
  }
}

// The limit is the least of 60 minus the day's net deposits, the minutes left, and 300 minus the
// balance. It is not raised to zero: a balance of 310 gives -10, so callers must cope with a
// negative limit.
TEST(Limits, DepositLimitIsTheSmallestPartAndMayBeNegative) {
  struct Case {
    std::string name;
    AccountRecord account;
    int minutesLeft;
    int expected;
  };
  const Case cases[] = {
      {"daily limit", Account(0, 0, 0), 100, 60},
      {"what is left of the day's limit", Account(0, 50, -50), 100, 10},
      {"minutes left", Account(0, 0, 0), 25, 25},
      {"room in the balance", Account(280, 0, 0), 100, 20},
      {"balance above a lowered maximum", Account(310, 0, 0), 100, -10},
      {"a net withdrawal raises it", Account(0, -20, 20), 100, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DepositLimitNow(c.account, kSettings, c.minutesLeft), c.expected);
  }
}

TEST(Limits, WithdrawalLimitIsTheSmallerOfDayAndBalance) {
  EXPECT_EQ(WithdrawalLimitNow(Account(100, 0, 0), kSettings), 60);
  // The counter is already 50, so 60 - 50 = 10 wins over the balance of 100.
  EXPECT_EQ(WithdrawalLimitNow(Account(100, -50, 50), kSettings), 10);
  EXPECT_EQ(WithdrawalLimitNow(Account(15, 0, 0), kSettings), 15);
  EXPECT_EQ(WithdrawalLimitNow(Account(100, 30, -30), kSettings), 90);
}

TEST(NetCounters, DepositAndWithdrawalMoveBothCountersBackToZero) {
  AccountRecord account = Account(0, 0, 0);
  ApplyDeposit(account, 30);
  EXPECT_EQ(account, Account(30, 30, -30));
  ApplyWithdrawal(account, 30);
  EXPECT_EQ(account, Account(0, 0, 0));
  // The day's limit is net: the full 60 may be deposited again.
  EXPECT_EQ(CheckDeposit(60, 100, account, kSettings), std::nullopt);
  ApplyDeposit(account, 60);
  EXPECT_EQ(account, Account(60, 60, -60));
}

TEST(NetCounters, AFieldLeaving16BitsIsAnOverflowAndChangesNothing) {
  AccountRecord account = Account(32760, 0, 0);
  // The copy is taken before the failing call, since ApplyDeposit works on the record in place.
  const AccountRecord before = account;
  try {
    ApplyDeposit(account, 10);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::Overflow);
  }
  // 32760 + 10 passes 32767, but both counters would still fit at 10 and -10. Comparing the whole
  // record therefore catches a deposit that stores a counter before the balance overflows.
  EXPECT_EQ(account, before);
}

}  // namespace
}  // namespace tempora
