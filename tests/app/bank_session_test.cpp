// Whole bank sessions over the harness: a DOOR.SYS caller types at the menu,
// and the test reads the bytes sent at the key moments and the files left
// behind (tempora.dat, nwork/doors.tmp, the rewritten DOOR.SYS, ARCHWY.ERR).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bank.h"
#include "bank_test_support.h"

namespace tempora::banktest {
namespace {

using test::Session;

// The bytes of ClearWorkArea for an ANSI caller, one text after another.
std::vector<std::string> ClearWorkAreaPieces() {
  std::vector<std::string> pieces;
  for (int row = 14; row <= 23; ++row) pieces.push_back(Row(row) + ESC "[K");
  return pieces;
}

TEST(BankSession, AnsiDepositFromMenuToFiles) {
  Session s;
  Prepare(s);
  s.line.Type("D10\r Q");
  EXPECT_EQ(s.RunProgram(), 0);

  const std::string& sent = s.Sent();
  std::vector<std::string> pieces = {
      // The menu picture, then the prompt with the time remaining.
      ESC "[1;1H",
      Row(14) + kYellow + "Time-Rem: 45" + kGreen + "-----Enter Option: ",
      // The deposit: what may be moved, the prompt, the echo.
      Row(16) + kYellow + "You can deposit up to 45 minutes at this time.",
      Row(18) + kCyan + "Enter Amount to Deposit: " + kWhite,
      ESC "[18;26f" ESC "[1;37;40m10",
  };
  for (const std::string& piece : ClearWorkAreaPieces()) pieces.push_back(piece);
  for (const std::string& piece : {
           Row(16) + kWhite + "Your current Balance is 10 minutes.",
           Row(17) + kYellow + "You can deposit up to 45 minutes at this time.",
           Row(18) + kCyan + "You can withdraw up to 10 minutes at this time.",
           Row(20) + kMagenta + "You have 35 minutes remaining today.",
           Row(23) + kRed + std::string(kPause),
       }) {
    pieces.push_back(piece);
  }
  for (const std::string& piece : ClearWorkAreaPieces()) pieces.push_back(piece);
  pieces.push_back(Row(14) + kYellow + "Time-Rem: 35" + kGreen + "-----Enter Option: ");
  const std::size_t end = ExpectInOrder(sent, pieces);
  ASSERT_NE(end, std::string::npos);
  // "Q" ends without farewell texts: its echo is the last thing sent.
  EXPECT_TRUE(sent.ends_with(ESC "[1;37;40mQ" ESC "[0m")) << Visible(sent.substr(sent.size() - 40));

  EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 10, kToday, 10, -10)});
  std::string exchange(42, '\0');
  exchange[0] = static_cast<char>(0xF6);  // -10
  exchange[1] = static_cast<char>(0xFF);
  EXPECT_EQ(ExchangeBytes(s), exchange);

  // The drop file carries the framework's own figures: the deposit is only in
  // the exchange file.
  const std::optional<std::string> doorSys = s.ReadFile("DOOR.SYS");
  ASSERT_TRUE(doorSys);
  EXPECT_EQ(LineOf(*doorSys, 10), "Ada Quill");
  EXPECT_EQ(LineOf(*doorSys, 19), "45");
  EXPECT_EQ(LineOf(*doorSys, 33), s.dir().string());
  EXPECT_EQ(banktest::Count(*doorSys, "\r\n"), 33u);
  EXPECT_TRUE(s.ErrorLog().empty());
}

TEST(BankSession, PlainDepositSendsBareTextsWithLineEnds) {
  Session s;
  Prepare(s, {.graphics = "NG"});
  s.line.Type("D10\r Q");
  s.RunProgram();

  const std::string& sent = s.Sent();
  // The plain menu: a form feed, then main.bbs line by line.
  ASSERT_GT(sent.size(), 1u);
  EXPECT_EQ(sent[0], '\f');
  EXPECT_EQ(sent.find(ESC), std::string::npos) << "no escape sequence reaches a plain caller";

  const std::string option = "Time-Rem: 45-----Enter Option:  D";
  const std::size_t at = sent.find(option);
  ASSERT_NE(at, std::string::npos) << Visible(sent);
  const std::string expected =
      "You can deposit up to 45 minutes at this time.\r\n"
      "Enter Amount to Deposit:    "
      "1"
      "10"
      // The work area's clear is a line end for a plain caller.
      "\r\n"
      "Your current Balance is 10 minutes.\r\n"
      "You can deposit up to 45 minutes at this time.\r\n"
      "You can withdraw up to 10 minutes at this time.\r\n"
      "You have 35 minutes remaining today.\r\n"
      // The field put the tracked row at 18, so the pause's two line ends
      // pass row 23 and each bottom line end is sent twice.
      "\r\n\r\n\r\n\r\n" +
      std::string(kPause) + "  ";
  EXPECT_EQ(Visible(sent.substr(at + option.size(), expected.size())), Visible(expected));
  // After the pause a plain caller gets the whole menu again.
  const std::size_t again = sent.find('\f', at);
  ASSERT_NE(again, std::string::npos);
  EXPECT_NE(sent.find("Time-Rem: 35-----Enter Option: ", again), std::string::npos);

  EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 10, kToday, 10, -10)});
  ASSERT_TRUE(ExchangeBytes(s));
  EXPECT_EQ(ExchangeTotal(*ExchangeBytes(s)), -10);
}

// Each check refuses with its own text, in both layouts, and changes nothing:
// the account file keeps its bytes and no exchange report is made.
TEST(BankSession, EveryRefusalInBothLayouts) {
  struct Case {
    std::string name;
    std::string option;
    std::string typed;
    int minutesLeft;
    AccountRecord account;
    std::string text;
    bool parksCursor;
  };
  const Case cases[] = {
      {"deposit above the time remaining", "D", "46", 45, Account("Ada Quill", 0, kToday, 0, 0),
       "Deposit amount is greater than Time-Remaining!", true},
      {"deposit of nothing", "D", "", 45, Account("Ada Quill", 0, kToday, 0, 0),
       "Deposit value must be greater than 0!", true},
      {"deposit of text", "D", "abc", 45, Account("Ada Quill", 0, kToday, 0, 0),
       "Deposit value must be greater than 0!", true},
      {"deposit beyond the day's limit", "D", "20", 45, Account("Ada Quill", 50, kToday, 50, -50),
       "Maximium Deposit-per-day( 60 ) exceeded.", false},
      {"deposit beyond the maximum balance", "D", "20", 45, Account("Ada Quill", 290, kToday, 0, 0),
       "Balance cannot exceed 300 minutes!", true},
      {"deposit with an exponent beyond 16 bits", "D", "9E9", 45,
       Account("Ada Quill", 0, kToday, 0, 0), "Deposit amount is greater than Time-Remaining!",
       true},
      {"withdrawal above the balance", "W", "20", 45, Account("Ada Quill", 10, kToday, 0, 0),
       "Withdrawal Amount exceeds current Balance!", true},
      {"withdrawal of a negative amount", "W", "-5", 45, Account("Ada Quill", 10, kToday, 0, 0),
       "Withdrawal Amount must be greater than 0!", true},
      {"withdrawal beyond the day's limit", "W", "5", 45,
       Account("Ada Quill", 100, kToday, -60, 60),
       "Maximium withdrawal-per-day( 60) per day exceeded.", false},
  };
  for (const Case& c : cases) {
    for (const bool ansi : {true, false}) {
      SCOPED_TRACE(c.name + (ansi ? " (ANSI)" : " (plain)"));
      Session s;
      Prepare(s, {.graphics = ansi ? "GR" : "NG", .minutesLeft = c.minutesLeft});
      SeedAccounts(s, {c.account});
      const std::optional<std::string> before = s.ReadFile("tempora.dat");
      s.line.Type(c.option + c.typed + "\r Q");
      s.RunProgram();

      const std::string& sent = s.Sent();
      if (ansi) {
        const std::string refusal =
            Row(20) + kRed + c.text + (c.parksCursor ? Row(22) : std::string()) + ESC "[0m";
        EXPECT_NE(sent.find(refusal), std::string::npos) << Visible(sent.substr(sent.size() / 2));
      } else {
        // The bare text, straight after the echo of the amount, then the two
        // line ends before the pause.
        const std::string echo = c.typed.empty() ? "" : c.typed;
        EXPECT_NE(sent.find(echo + c.text + "\r\n\r\n" + std::string(kPause)), std::string::npos)
            << Visible(sent.substr(sent.size() / 2));
      }
      EXPECT_EQ(s.ReadFile("tempora.dat"), before);
      EXPECT_FALSE(ExchangeBytes(s));
      EXPECT_TRUE(s.ErrorLog().empty());
    }
  }
}

TEST(BankSession, DailyLimitsCountTheNetMovement) {
  Session s;
  Prepare(s, {.minutesLeft = 200});
  SeedAccounts(s, {Account("Ada Quill", 100, kToday, 0, 0)});
  // Withdraw 30; the 30 come back into the day's deposit room, so 90 may be
  // deposited; after that one more minute is over the day's limit.
  s.line.Type("W30\r D90\r D1\r Q");
  s.RunProgram();

  const std::string& sent = s.Sent();
  ExpectInOrder(sent, {
                          "You can withdraw up to 60 minutes at this time.",
                          "You can deposit up to 90 minutes at this time.",
                          Row(16) + kWhite + "Your current Balance is 160 minutes.",
                          Row(17) + kYellow + "You can deposit up to 0 minutes at this time.",
                          Row(18) + kCyan + "You can withdraw up to 120 minutes at this time.",
                          Row(20) + kRed + "Maximium Deposit-per-day( 60 ) exceeded.",
                      });
  EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 160, kToday, 60, -60)});
  ASSERT_TRUE(ExchangeBytes(s));
  EXPECT_EQ(ExchangeTotal(*ExchangeBytes(s)), 30 - 90);
}

TEST(BankSession, ANewDayStartsTheCountersFromZero) {
  // Yesterday's limit is used up; the first deposit of today is not refused.
  {
    SCOPED_TRACE("account last used yesterday");
    Session s;
    Prepare(s);
    SeedAccounts(s, {Account("Ada Quill", 60, "12-21-2026", 60, -60)});
    s.line.Type("D20\r Q");
    s.RunProgram();
    EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 80, kToday, 20, -20)});
  }
  // The day changes while the caller is on: the balance screen shows the
  // full limits at once, and the deposit after midnight is accepted.
  {
    SCOPED_TRACE("midnight during the session");
    Session s;
    s.clock.SetTime(23, 58, 0);
    Prepare(s, {.minutesLeft = 200});
    s.line.Type("D60\r ");
    const double midnight = 86400;
    s.line.TypeAt(midnight + 30, "B D60\r Q");
    s.RunProgram();
    EXPECT_EQ(Accounts(s),
              std::vector<AccountRecord>{Account("Ada Quill", 120, "12-23-2026", 60, -60)});
    ExpectInOrder(s.Sent(), {
                                "You can deposit up to 60 minutes at this time.",
                                "Your current Balance is 60 minutes.",
                                "You can deposit up to 0 minutes at this time.",
                                // "B" after midnight.
                                "Your current Balance is 60 minutes.",
                                "You can deposit up to 60 minutes at this time.",
                                "Your current Balance is 120 minutes.",
                            });
  }
}

TEST(BankSession, EachReportAddsOnlyTheChangeSinceTheLastOne) {
  Session s;
  Prepare(s);
  SeedAccounts(s, {Account("Ada Quill", 20, kToday, 0, 0)});
  // A record another program left: total 5, flag byte 7, the other bytes
  // its own.
  std::string exchange(42, '\0');
  for (std::size_t i = 2; i < exchange.size(); ++i) exchange[i] = static_cast<char>(0x40 + i);
  exchange[0] = 5;
  exchange[33] = 7;
  s.WriteFile("nwork/doors.tmp", exchange + "tail");
  s.line.Type("D10\r W4\r Q");
  s.RunProgram();

  std::string expected = exchange;
  expected[0] = static_cast<char>(0xFF);  // 5 - 10 + 4 = -1
  expected[1] = static_cast<char>(0xFF);
  expected[33] = 5;  // bit 2 cleared, the others kept
  EXPECT_EQ(Visible(*ExchangeBytes(s)), Visible(expected + "tail"));
}

TEST(BankSession, AFailedReportUndoesTheDeposit) {
  Session s;
  Caller caller;
  caller.exchangeDirectory = false;  // nwork is missing
  Prepare(s, caller);
  SeedAccounts(
      s, {Account("Bo Reed", 5, kToday, 0, 0), Account("Ada Quill", 40, "12-20-2026", 7, -7)});
  const std::optional<std::string> accountsBefore = s.ReadFile("tempora.dat");
  const std::optional<std::string> doorSysBefore = s.ReadFile("DOOR.SYS");
  s.line.Type("D10\r Q");
  EXPECT_EQ(s.RunProgram(), 0);

  EXPECT_EQ(s.ReadFile("tempora.dat"), accountsBefore);
  const std::vector<std::string> log = s.ErrorLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 50),
            "Archway: ERROR #  76  in Line 0  ON " + std::string(kToday) + " AT ");
  // An error end leaves the drop file alone and sends nothing more: the
  // balance screen never comes.
  EXPECT_EQ(s.ReadFile("DOOR.SYS"), doorSysBefore);
  EXPECT_EQ(s.Sent().find("Your current Balance is"), std::string::npos);
}

TEST(BankSession, AFailedReportUndoesTheWithdrawal) {
  Session s;
  Prepare(s, {.exchangeDirectory = false});
  SeedAccounts(s, {Account("Ada Quill", 40, kToday, 0, 0)});
  const std::optional<std::string> before = s.ReadFile("tempora.dat");
  s.line.Type("W10\r Q");
  s.RunProgram();
  EXPECT_EQ(s.ReadFile("tempora.dat"), before);
  ASSERT_EQ(s.ErrorLog().size(), 1u);
}

}  // namespace
}  // namespace tempora::banktest
