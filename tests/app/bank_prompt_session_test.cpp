// The bank's own fields keep the caller's time and hear the sysop as the
// framework's prompts do: the time limit ends a caller who waits at the menu
// or in an amount, the status rows are redrawn every 30 seconds while the
// caller browses, and the sysop's keys (time, F8, chat) act at the menu, in a
// deposit and in a game's wager, the caller's screen given back byte for byte
// after a chat. Every wait runs on the manual clock.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bank_test_support.h"
#include "machine/console.h"
#include "machine/keyboard.h"

namespace tempora::banktest {
namespace {

using test::Session;

constexpr double kNoon = 12 * 3600;  // the harness clock's start
const std::string kExpired = "Sorry, but your time has expired!" ESC "[0m\a\r\n";
const std::string kBrightWhite = ESC "[1;37;40m";  // the echo's colour prefix

std::string Ext(unsigned char scan) { return key::Extended(scan); }

// The caller types `bytes` `at` seconds after noon.
void TypeAt(Session& s, double at, std::string_view bytes) { s.line.TypeAt(kNoon + at, bytes); }
void PressAt(Session& s, double at, std::string key) { s.keyboard.PressAt(kNoon + at, key); }

TEST(BankPromptSession, TheTimeLimitEndsACallerWaitingInABankField) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, std::string>> keys;
    std::vector<std::string> shown;  // in order, before the expiry
  };
  // 3 minutes at noon: the status clock at 12:02:00 finds 1 minute left.
  const Case cases[] = {
      {"at the menu, after browsing",
       {{40, "B"}, {70, " "}},
       {MenuPrompt(3), "You have 3 minutes remaining today.",
        // The prompt at 12:01:10 shows the minute that has passed.
        MenuPrompt(2)}},
      {"in the deposit's amount",
       {{70, "D"}, {80, "1"}},
       {MenuPrompt(3), "You can deposit up to 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s, {.minutesLeft = 3});
    for (const auto& [at, bytes] : c.keys) TypeAt(s, at, bytes);
    EXPECT_EQ(s.RunProgram(), 0);
    EXPECT_NEAR(s.clock.Time() - kNoon, 120, 0.01);
    std::vector<std::string> pieces = c.shown;
    pieces.push_back(kExpired);
    pieces.push_back("Thank you for using");  // the goodbye of the framework's end
    ExpectInOrder(s.Sent(), pieces);
    EXPECT_EQ(Count(s.Sent(), "Sorry, but your time has expired!"), 1u);
    const std::optional<std::string> doorSys = s.ReadFile("DOOR.SYS");
    ASSERT_TRUE(doorSys);
    EXPECT_EQ(LineOf(*doorSys, 19), "1");
    EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 0, kToday, 0, 0)});
    EXPECT_FALSE(ExchangeBytes(s)) << "nothing was deposited";
    EXPECT_TRUE(s.ErrorLog().empty());
  }
}

// The sysop's rows as they stood at each moment of the timeline that they
// changed in (the last of the moment's states: a redraw is many cell writes
// at one time).
class StatusRows final : public ConsoleView {
 public:
  explicit StatusRows(test::ManualClock& clock) : clock_(clock) {}
  void Refresh(const Screen& screen, int, int, bool) override {
    const std::string rows = screen.text_dump(24, 25);
    if (!states_.empty() && states_.back().first == clock_.Time()) {
      states_.back().second = rows;
    } else if (states_.empty() || states_.back().second != rows) {
      states_.emplace_back(clock_.Time(), rows);
    }
  }
  // The rows at `seconds` after noon: the last state at or before it.
  std::string At(double seconds) const {
    std::string rows;
    for (const auto& [time, text] : states_) {
      if (time <= kNoon + seconds) rows = text;
    }
    return rows;
  }

 private:
  test::ManualClock& clock_;
  std::vector<std::pair<double, std::string>> states_;
};

TEST(BankPromptSession, TheStatusClockKeepsItsThirtySecondStepsWhileTheCallerBrowses) {
  Session s;
  Prepare(s);
  StatusRows rows(s.clock);
  s.console.SetView(&rows);
  // The caller goes from screen to screen and never meets a framework prompt;
  // the sysop puts the help rows up now and then, and each status refresh
  // takes them down again.
  TypeAt(s, 5, "B");
  PressAt(s, 10, Ext(key::Home));
  TypeAt(s, 20, " ");
  TypeAt(s, 35, "M");
  TypeAt(s, 50, " ");
  TypeAt(s, 65, "B");
  PressAt(s, 70, Ext(key::Home));
  TypeAt(s, 80, " ");
  PressAt(s, 100, Ext(key::Home));
  TypeAt(s, 125, "M");
  TypeAt(s, 140, " Q");
  EXPECT_EQ(s.RunProgram(), 0);
  s.console.SetView(nullptr);

  // Row 25 of the status rows ends in the minutes left and the clock.
  const auto clockOf = [](const std::string& text) {
    const std::size_t row25 = text.find('\n') + 1;
    return text.substr(row25 + 70, 9);
  };
  struct Mark {
    double at;
    const char* shown;  // minutes left (columns 71-73), a blank, hh:mm
  };
  for (const Mark& m : {Mark{30, " 45 12:00"}, Mark{60, " 44 12:01"}, Mark{90, " 44 12:01"},
                        Mark{120, " 43 12:02"}}) {
    SCOPED_TRACE(m.at);
    // Within a second of the mark, whatever the caller was doing.
    const std::string status = rows.At(m.at + 1);
    EXPECT_NE(status.find("HOME=Help"), std::string::npos) << status;
    EXPECT_EQ(clockOf(status), m.shown);
    // Just before the mark: the help rows, or the minute before.
    EXPECT_NE(rows.At(m.at - 0.5), status) << "redrawn at the mark";
  }
}

TEST(BankPromptSession, TheSysopsTimeKeysActAtTheMenuAndInADeposit) {
  Session s;
  Prepare(s);
  // Ten minutes given at the menu, five taken back while the amount is typed.
  PressAt(s, 1, Ext(key::Up));
  PressAt(s, 2, Ext(key::Up));
  TypeAt(s, 3, "B");
  TypeAt(s, 4, " ");
  TypeAt(s, 5, "D");
  PressAt(s, 6, Ext(key::Down));
  TypeAt(s, 7, "10\r");
  TypeAt(s, 8, " Q");
  EXPECT_EQ(s.RunProgram(), 0);

  ExpectInOrder(s.Sent(), {MenuPrompt(45), "You have 55 minutes remaining today.", MenuPrompt(55),
                           "You can deposit up to 55 minutes at this time.",
                           "You have 40 minutes remaining today.", MenuPrompt(40)});
  // The sysop's adjustment reaches the drop file; the bank's deposit goes to
  // the exchange file.
  const std::optional<std::string> doorSys = s.ReadFile("DOOR.SYS");
  ASSERT_TRUE(doorSys);
  EXPECT_EQ(LineOf(*doorSys, 19), "50");
  ASSERT_TRUE(ExchangeBytes(s));
  EXPECT_EQ(ExchangeTotal(*ExchangeBytes(s)), -10);
  EXPECT_TRUE(s.ErrorLog().empty());
}

TEST(BankPromptSession, TheCallersBytesNeverActAsSysopKeys) {
  Session s;
  Prepare(s);
  // An extended key's two bytes, the ANSI cursor keys, F8 and F10 as
  // terminals send them: at the menu, none of them is the sysop's.
  TypeAt(s, 1, std::string("\0H", 2));
  TypeAt(s, 2, std::string("\0B", 2));
  TypeAt(s, 3, ESC "[A" ESC "OS" ESC "[19~" ESC "[21~");
  TypeAt(s, 10, "Q");
  EXPECT_EQ(s.RunProgram(), 0);
  EXPECT_EQ(s.Sent().find("Thank you for using"), std::string::npos) << "no F8";
  EXPECT_EQ(s.Sent().find("Sysop CHAT"), std::string::npos) << "no F10";
  const std::optional<std::string> doorSys = s.ReadFile("DOOR.SYS");
  ASSERT_TRUE(doorSys);
  EXPECT_EQ(LineOf(*doorSys, 19), "45") << "no time given or taken";
  EXPECT_TRUE(s.ErrorLog().empty());
}

TEST(BankPromptSession, TheSysopsF8EndsTheSessionAtTheNextLookOfAField) {
  struct Case {
    const char* name;
    std::string typed;  // at once, with the F8
    int balance;        // the account afterwards
  };
  const Case cases[] = {
      {"at the menu", "", 0},
      // The F8 comes with the amount's Enter: the field takes the keys that
      // wait first, the deposit's two writes run, and the pause that follows
      // the balance screen ends the session.
      {"with the Enter of a deposit", "D10\r", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s);
    TypeAt(s, 2, c.typed);
    PressAt(s, 2, Ext(key::F8));
    EXPECT_EQ(s.RunProgram(), 0);
    EXPECT_NEAR(s.clock.Time() - kNoon, 2, 0.01);
    const std::size_t goodbye = s.Sent().find("Thank you for using");
    ASSERT_NE(goodbye, std::string::npos);
    EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{
                               Account("Ada Quill", c.balance, kToday, c.balance, -c.balance)});
    if (c.balance != 0) {
      EXPECT_LT(s.Sent().find("Your current Balance is 10 minutes."), goodbye);
      ASSERT_TRUE(ExchangeBytes(s));
      EXPECT_EQ(ExchangeTotal(*ExchangeBytes(s)), -10);
    } else {
      EXPECT_FALSE(ExchangeBytes(s));
    }
    const std::optional<std::string> doorSys = s.ReadFile("DOOR.SYS");
    ASSERT_TRUE(doorSys);
    EXPECT_EQ(LineOf(*doorSys, 19), "45");
    EXPECT_TRUE(s.ErrorLog().empty());
  }
}

// What a caller's terminal shows after `bytes`: the screen and the cursor.
struct CallerView {
  Screen screen;
  int row = 0, col = 0;
};
CallerView CallerScreen(std::string_view bytes) {
  Console terminal;
  terminal.Write(bytes);
  return {terminal.Cells(), terminal.CursorRow(), terminal.CursorCol()};
}

// The sysop's excursion from a field: its key, what the sysop and the caller
// do in it (ending with the caller's ENTER at its own continue prompt), where
// its bytes begin and a text of its last part.
struct Excursion {
  const char* name;
  unsigned char scan;
  void (*script)(Session& s);
  std::size_t (*begins)(const std::string& sent);
  const char* lastText;
  const char* minutesLeftAfter;  // DOOR.SYS line 19 at the end
};

const Excursion kExcursions[] = {
    {"chat", key::F10,
     [](Session& s) {
       TypeAt(s, 70, "hello\r");
       PressAt(s, 250, "\x1b");
       TypeAt(s, 255, "\r");
     },
     // The chat's clear of the screen.
     [](const std::string& sent) {
       return sent.rfind(ESC "[1;37;40m" ESC "[2J", sent.find("Sysop CHAT active at 12:01"));
     },
     // 45 at entry, 4 minutes in the door, the chat's 3 (12:01 to 12:04) given back.
     "Sysop CHAT ended at 12:04", "44"},
    {"shell", key::F5, [](Session& s) { TypeAt(s, 255, "\r"); },
     // The line end before the notice: its cursor sequence and colour come
     // after it.
     [](const std::string& sent) {
       const std::size_t notice = sent.find("Sysop has exited to DOS ...");
       if (notice == std::string::npos) return notice;
       const std::size_t colour = sent.rfind(ESC "[", notice - 1);
       return sent.rfind("\r\n", sent.rfind(ESC "[", colour - 1));
     },
     // The minutes in the shell count as used.
     "I'm back. Thanks for waiting!", "41"},
};

TEST(BankPromptSession, ChatAndShellFromABankFieldGiveTheCallerTheScreenBackAndTheFieldGoesOn) {
  struct Case {
    const char* name;
    std::string before;       // typed before the excursion
    std::string typedBefore;  // the field's text then
    std::string after;        // typed after the excursion, into the same field
    std::string shown;        // what shows that the field went on
  };
  const Case cases[] = {
      {"at the menu", "", "", "B", "Your current Balance is 0 minutes."},
      {"in a deposit's amount", "D1", "1", "2\r", "Your current Balance is 12 minutes."},
      {"in the race's wager", "R", "", "0\r", std::string(banktest::kPause)},
  };
  for (const Excursion& x : kExcursions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(x.name) + " " + c.name);
      Session s;
      Prepare(s);
      TypeAt(s, 1, c.before);
      // The excursion runs longer than a field's 180 seconds: the sysop's
      // minutes are not the caller's.
      PressAt(s, 60, Ext(x.scan));
      x.script(s);
      TypeAt(s, 260, c.after);
      TypeAt(s, 270, " Q");
      EXPECT_EQ(s.RunProgram(), 0);
      const std::string& sent = s.Sent();

      // The caller's screen when the excursion began...
      const std::size_t begins = x.begins(sent);
      ASSERT_NE(begins, std::string::npos) << Visible(sent);
      const CallerView before = CallerScreen(sent.substr(0, begins));
      // ...and when the field goes on: everything before the echo of the
      // first key typed into it afterwards (its cursor sequence, then the
      // text).
      const std::size_t last = sent.find(x.lastText, begins);
      ASSERT_NE(last, std::string::npos);
      const std::string echo = kBrightWhite + c.typedBefore + c.after.substr(0, 1);
      const std::size_t echoed = sent.find(echo, last);
      ASSERT_NE(echoed, std::string::npos) << Visible(sent.substr(last));
      const std::size_t echoStart = sent.rfind(ESC "[", echoed - 1);
      const CallerView after = CallerScreen(sent.substr(0, echoStart));

      EXPECT_EQ(after.screen.text_dump(1, 23), before.screen.text_dump(1, 23));
      EXPECT_EQ(after.screen.attr_dump(1, 23), before.screen.attr_dump(1, 23));
      EXPECT_EQ(std::pair(after.row, after.col), std::pair(before.row, before.col));
      EXPECT_NE(sent.find(c.shown, echoed), std::string::npos) << Visible(sent.substr(echoed));
      const std::optional<std::string> doorSys = s.ReadFile("DOOR.SYS");
      ASSERT_TRUE(doorSys);
      EXPECT_EQ(LineOf(*doorSys, 19), x.minutesLeftAfter);
      EXPECT_TRUE(s.ErrorLog().empty());
    }
  }
}

TEST(BankPromptSession, InALocalSessionTheSysopsKeysComeWithTheCallersAtTheField) {
  Session s("door.cfg LOCAL");
  Prepare(s);
  // The LOCAL caller's 999 minutes and 5 more: the status rows show 1004
  // from column 70.
  s.keyboard.PressAt(kNoon + 1, Ext(key::Up));
  s.keyboard.PressAt(kNoon + 2, "Q");
  EXPECT_EQ(s.RunProgram(), 0);
  EXPECT_EQ(s.ScreenText(25, 25).substr(69, 4), "1004") << s.ScreenText(24, 25);
}

}  // namespace
}  // namespace tempora::banktest
