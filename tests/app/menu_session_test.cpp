// The bank's menu over the harness: the ways a session ends (Q, out of time,
// the input field's time-out), the prompt and pause, the payoff screen, the
// two read-only screens, and where the settings come from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank_test_support.h"
#include "machine/keyboard.h"

namespace tempora::banktest {
namespace {

using test::Session;

const std::string kOutOfTime = ESC "[15;1H" ESC
                                   "[0;1;31m"
                                   "You have exhausted on-line time for today!";

// The DOOR.SYS write-back is the mark of an orderly end; an error end leaves
// the file as it was.
bool DropFileRewritten(const Session& s, const std::string& before) {
  const std::optional<std::string> after = s.ReadFile("DOOR.SYS");
  return after && *after != before;
}

TEST(MenuSession, QuitEndsSilentlyInEitherCase) {
  for (const char* key : {"Q", "q"}) {
    SCOPED_TRACE(key);
    Session s;
    Prepare(s);
    const std::string before = *s.ReadFile("DOOR.SYS");
    s.line.Type(key);
    EXPECT_EQ(s.RunProgram(), 0);
    EXPECT_TRUE(s.ended());
    EXPECT_TRUE(DropFileRewritten(s, before));
    EXPECT_EQ(s.Sent().find("Thank you"), std::string::npos);
    EXPECT_EQ(s.Sent().find(kPause), std::string::npos);
    EXPECT_TRUE(s.ErrorLog().empty());
    // The account was created at start-up.
    EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 0, kToday, 0, 0)});
  }
}

TEST(MenuSession, OutOfTimeIsTestedAfterTheOptionIsTyped) {
  struct Case {
    std::string name;
    std::string graphics;
    int minutesLeft;
    std::string typed;
    std::string shownBefore;  // a prompt that must have come first
    std::string notice;
  };
  // A plain caller gets the notice on a line of its own, with no sequences.
  const std::string plainNotice = "\r\nYou have exhausted on-line time for today!";
  const Case cases[] = {
      {"one minute left (ANSI)", "GR", 1, "B", MenuPrompt(1), kOutOfTime},
      {"one minute left (plain)", "NG", 1, "B", "Time-Rem: 1-----Enter Option:  B", plainNotice},
      // With 2 minutes left the option runs; a deposit of both brings the
      // time remaining to 0 and the next option ends the session.
      {"after a deposit of all the time", "GR", 2, "D2\r B", MenuPrompt(0), kOutOfTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s, {.graphics = c.graphics, .minutesLeft = c.minutesLeft});
    const std::string before = *s.ReadFile("DOOR.SYS");
    s.line.Type(c.typed);
    s.RunProgram();
    const std::string& sent = s.Sent();
    const std::size_t notice = ExpectInOrder(sent, {c.shownBefore, c.notice});
    ASSERT_NE(notice, std::string::npos);
    // Nothing of the option follows: the notice ends the session.
    EXPECT_EQ(sent.find("Your current Balance", notice), std::string::npos);
    EXPECT_EQ(Count(sent, "You have exhausted"), 1u);
    if (c.graphics == "NG") {
      EXPECT_EQ(sent.find(ESC), std::string::npos) << Visible(sent);
    }
    EXPECT_TRUE(DropFileRewritten(s, before));
    EXPECT_TRUE(s.ErrorLog().empty());
  }
}

TEST(MenuSession, TheInputFieldEnds180SecondsAfterItOpened) {
  struct Case {
    std::string name;
    double start;                                      // time of day the session starts
    std::vector<std::pair<double, std::string>> keys;  // seconds after the start
    double fieldOpens;                                 // seconds after the start
  };
  const Case cases[] = {
      {"nothing typed at the prompt", 12 * 3600, {}, 0},
      // Keys typed into the amount field do not restart its time.
      {"a slow typist at the amount", 12 * 3600, {{0, "D"}, {100, "1"}, {170, "2"}}, 0},
      // The prompt opened shortly before midnight still ends 180 seconds on.
      {"across midnight", 23 * 3600 + 59 * 60, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.clock.SetTime(c.start);
    Prepare(s);
    const std::string before = *s.ReadFile("DOOR.SYS");
    for (const auto& [after, bytes] : c.keys) s.line.TypeAt(c.start + after, bytes);
    s.RunProgram();
    EXPECT_TRUE(s.ended());
    const double ended = s.clock.Time() - c.start - c.fieldOpens;
    EXPECT_GT(ended, 180);
    EXPECT_LT(ended, 181);
    EXPECT_TRUE(DropFileRewritten(s, before));
    EXPECT_TRUE(s.ErrorLog().empty());
    EXPECT_EQ(s.Sent().find("Thank you"), std::string::npos);
  }
}

TEST(MenuSession, AHangUpInAnyFieldEndsTheSessionWithNothingChanged) {
  struct Case {
    std::string name;
    std::string typed;
  };
  const Case cases[] = {
      {"at the prompt", ""},
      {"in the amount field", "D1"},
      {"at the pause", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s);
    SeedAccounts(s, {Account("Ada Quill", 30, kToday, 0, 0)});
    const std::optional<std::string> accounts = s.ReadFile("tempora.dat");
    const std::string before = *s.ReadFile("DOOR.SYS");
    s.line.Type(c.typed);
    s.line.HangUpAt(s.clock.Time() + 20);
    s.RunProgram();
    EXPECT_TRUE(s.ended());
    EXPECT_LT(s.clock.Time(), 12 * 3600 + 21) << "the hang-up, not the field's time-out, ends it";
    EXPECT_EQ(s.ReadFile("tempora.dat"), accounts);
    EXPECT_FALSE(banktest::ExchangeBytes(s));
    EXPECT_TRUE(DropFileRewritten(s, before));
    EXPECT_TRUE(s.ErrorLog().empty());
  }
}

TEST(MenuSession, FieldEditingBackspaceAndFullField) {
  Session s;
  Prepare(s, {.minutesLeft = 200});
  // Backspace on the empty field does nothing; "1", "2", backspace, "5"
  // gives 15; then a full three-character field ignores its fourth key.
  s.line.Type("D\b12\b5\r W1234\r Q");
  s.RunProgram();
  const std::string& sent = s.Sent();
  ExpectInOrder(sent, {
                          ESC "[18;26f" ESC "[1;37;40m12",
                          // The backspace: blanks over the old extent, the text again.
                          ESC "[18;26f" ESC "[0;30;40m  ",
                          ESC "[18;26f" ESC "[1;37;40m1",
                          ESC "[18;26f" ESC "[1;37;40m15",
                          "Your current Balance is 15 minutes.",
                          ESC "[18;27f" ESC "[1;37;40m123",
                          "Withdrawal Amount exceeds current Balance!",
                      });
  EXPECT_EQ(sent.find("1234"), std::string::npos);
  EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 15, kToday, 15, -15)});
}

TEST(MenuSession, EmptyAndUnknownOptionsPauseAndPromptAgain) {
  Session s;
  Prepare(s);
  s.line.Type("\r x Z Q");
  s.RunProgram();
  const std::string& sent = s.Sent();
  // Three options that do nothing: three pauses, four prompts, no redraw of
  // the menu picture for an ANSI caller.
  EXPECT_EQ(Count(sent, Row(23) + kRed + std::string(kPause)), 3u);
  EXPECT_EQ(Count(sent, MenuPrompt(45)), 4u);
  EXPECT_EQ(Count(sent, ESC "[2J"), 1u);
  EXPECT_EQ(Count(sent, ESC "[23;79f"), 3u * 3);  // the pause field: blanks, place, echo
}

TEST(MenuSession, PlainCallersGetTwoLineEndsBeforeThePauseAndTheMenuAgain) {
  Session s;
  Prepare(s, {.graphics = "NG"});
  s.line.Type("M ? Q");
  s.RunProgram();
  const std::string& sent = s.Sent();
  const std::size_t limits = sent.find("Your maximum wager on any game is 10 minutes.\r\n");
  ASSERT_NE(limits, std::string::npos);
  // After the limits: the version line, its line end, the two line ends of
  // the pause and the pause.
  EXPECT_NE(sent.find("Tempora  V1.3  OpSys=S\r\n\r\n\r\n" + std::string(kPause), limits),
            std::string::npos)
      << Visible(sent.substr(limits, 200));
  // The payoff file follows the prompt directly and the pause comes straight
  // after it: no line ends of the menu's own in between.
  const std::optional<std::string> payoff = s.ReadFile("payoff.bbs");
  ASSERT_TRUE(payoff);
  const std::string shown = payoff->substr(0, payoff->size() - 1);  // its last byte is not sent
  EXPECT_NE(sent.find("?" + shown + std::string(kPause)), std::string::npos);
  // The menu is drawn three times: at start, after the limits, after the
  // payoffs; each time the screen is cleared, and main.bbs clears it again.
  EXPECT_EQ(Count(sent, "\f"), 6u);
}

TEST(MenuSession, PayoffScreenPausesAtColumn57ThenRedrawsTheMenu) {
  Session s;
  Prepare(s);
  s.line.Type("? Q");
  s.RunProgram();
  const std::string& sent = s.Sent();
  const std::optional<std::string> payoff = s.ReadFile("payoff.ans");
  const std::optional<std::string> menu = s.ReadFile("main.ans");
  ASSERT_TRUE(payoff && menu);
  const auto unsentLast = [](const std::string& file) { return file.substr(0, file.size() - 1); };
  ExpectInOrder(sent, {
                          unsentLast(*menu),
                          MenuPrompt(45),
                          unsentLast(*payoff),
                          Row(23) + kRed + std::string(kPause),
                          ESC "[23;57f",
                          ESC "[2J",
                          unsentLast(*menu),
                          MenuPrompt(45),
                      });
  // No pause at column 79 after the payoff screen.
  EXPECT_EQ(sent.find(ESC "[23;79f"), std::string::npos);
}

TEST(MenuSession, TheStatusRowsStayOnThePayoffScreen) {
  // Where the payoff screen's pause has gone out, from a first run.
  std::size_t paused = 0;
  {
    Session s;
    Prepare(s);
    s.line.Type("? Q");
    s.RunProgram();
    const std::string pause = ESC "[23;57f";
    paused = s.Sent().find(pause);
    ASSERT_NE(paused, std::string::npos);
    paused += pause.size();
  }
  // The sysop's rows as the console shows them once the pause is out, while
  // the payoff screen waits for a key.
  class RowsAtPause final : public ConsoleView {
   public:
    RowsAtPause(const Session& s, std::size_t paused) : s_(s), paused_(paused) {}
    void Refresh(const Screen& screen, int, int, bool) override {
      if (rows.empty() && s_.Sent().size() >= paused_) rows = screen.text_dump(24, 25);
    }
    std::string rows;

   private:
    const Session& s_;
    std::size_t paused_;
  };
  Session s;
  Prepare(s);
  RowsAtPause view(s, paused);
  s.console.SetView(&view);
  s.line.Type("? Q");
  s.RunProgram();
  s.console.SetView(nullptr);
  ASSERT_FALSE(view.rows.empty()) << "the pause was shown";
  EXPECT_NE(view.rows.find("Ada Quill"), std::string::npos) << view.rows;
  EXPECT_NE(view.rows.find("Tempora"), std::string::npos) << view.rows;
}

TEST(MenuSession, BalanceAndLimitsScreens) {
  Session s;
  Prepare(s, {.settings = "250, 7, 40\r\n30\r\nd\r\n"});
  SeedAccounts(s, {Account("Ada Quill", 260, kToday, 5, -5)});
  s.line.Type("B M Q");
  s.RunProgram();
  ExpectInOrder(s.Sent(),
                {
                    // The stored balance is above the lowered maximum: the
                    // deposit limit is negative and shown with its sign.
                    Row(16) + kWhite + "Your current Balance is 260 minutes." ESC "[0m",
                    Row(17) + kYellow + "You can deposit up to-10 minutes at this time." ESC "[0m",
                    Row(18) + kCyan + "You can withdraw up to 35 minutes at this time." ESC "[0m",
                    Row(20) + kMagenta + "You have 45 minutes remaining today." ESC "[0m",
                    Row(16) + kWhite + "Your maximum account balance is 250 minutes." ESC "[0m",
                    Row(17) + kYellow + "Your maximum deposit-per-day is 40 minutes." ESC "[0m",
                    Row(18) + kCyan + "Your maximum withdrawal-per-day is 30 minutes." ESC "[0m",
                    Row(20) + kMagenta + "Your maximum wager on any game is 7 minutes." ESC "[0m",
                    Row(22) + kRed + "Tempora  V1.3  OpSys=D" ESC "[0m",
                });
}

TEST(MenuSession, BadSettingsEndWithTheErrorReport) {
  struct Case {
    std::string name;
    std::string settings;
    std::string logStart;
  };
  const Case cases[] = {
      {"four items", "300\r\n10\r\n60\r\n60\r\n", "Archway: ERROR #  62  in Line 0  ON "},
      {"a value outside 16 bits", "300\r\n40000\r\n60\r\n60\r\nS\r\n",
       "Archway: ERROR #  6  in Line 0  ON "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s, {.settings = c.settings});
    const std::optional<std::string> before = s.ReadFile("DOOR.SYS");
    EXPECT_EQ(s.RunProgram(), 0);
    const std::vector<std::string> log = s.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].substr(0, c.logStart.size()), c.logStart);
    EXPECT_EQ(s.ReadFile("DOOR.SYS"), before);
    EXPECT_FALSE(s.HasFile("tempora.dat")) << "the account file is opened after the settings";
  }
}

// Settings a sysop may leave by mistake: the session runs on them.
TEST(MenuSession, SettingsAtTheirEdgesStillRunASession) {
  struct Case {
    std::string name;
    std::string settings;
    std::string typed;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"an empty fifth line is the letter S",
       "300\r\n10\r\n60\r\n60\r\n\r\n",
       "M Q",
       {"Tempora  V1.3  OpSys=S"}},
      {"a negative largest wager leaves only the way out of a game",
       "300\r\n-5\r\n60\r\n60\r\nS\r\n",
       "R3\r0\r Q",
       {"Enter your wager(max=-5), or 0 to quit: ", "Enter your wager(max=-5), or 0 to quit: ",
        std::string(kPause)}},
      {"a daily limit of 0 refuses every deposit",
       "300\r\n10\r\n0\r\n0\r\nS\r\n",
       "D5\r Q",
       {"You can deposit up to 0 minutes at this time.",
        "Maximium Deposit-per-day( 0 ) exceeded."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s, {.settings = c.settings});
    s.line.Type(c.typed);
    EXPECT_EQ(s.RunProgram(), 0);
    ExpectInOrder(s.Sent(), c.shown);
    EXPECT_TRUE(s.ErrorLog().empty());
    EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 0, kToday, 0, 0)});
    EXPECT_EQ(s.line.Pending(), 0u) << "the session ended on the caller's Q";
  }
}

TEST(MenuSession, LocalStartWithoutConfigurationUsesBuiltInSettings) {
  Session s("LOCAL");
  Prepare(s);
  // An extended key does not end the pause: the session ends when the
  // pause's field times out, with the limits still on the screen.
  // (Keys come a second later: showing the menu picture discards local keys.)
  s.keyboard.PressAfter(1, "M");
  s.keyboard.PressAfter(2, key::Extended(key::Up));
  const double start = s.clock.Time();
  EXPECT_EQ(s.RunProgram(), 0);
  EXPECT_GT(s.clock.Time() - start, 180);
  EXPECT_TRUE(s.Sent().empty()) << "a LOCAL session sends nothing on the line";
  const std::string screen = s.ScreenText(14, 23);
  for (const char* line : {"Your maximum account balance is 300 minutes.",
                           "Your maximum deposit-per-day is 60 minutes.",
                           "Your maximum withdrawal-per-day is 60 minutes.",
                           "Your maximum wager on any game is 10 minutes."}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("SysOp", 0, kToday, 0, 0)});
}

TEST(MenuSession, LocalStartWithAConfigurationPathReadsItsSettings) {
  Session s("door.cfg LOCAL");
  Prepare(s, {.settings = "120,5,20,25,W\r\n"});
  s.keyboard.PressAfter(1, "M");  // and the pause times out
  s.RunProgram();
  const std::string screen = s.ScreenText(14, 23);
  EXPECT_NE(screen.find("Your maximum account balance is 120 minutes."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Tempora  V1.3  OpSys=W"), std::string::npos) << screen;
}

}  // namespace
}  // namespace tempora::banktest
