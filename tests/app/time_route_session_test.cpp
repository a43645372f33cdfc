// The caller's time through each time route over whole sessions: a DOOR.SYS
// caller deposits, withdraws, wins and loses a number draw, and after every
// settled change the BBS's side holds the session's total; the journal names
// the route; a line cut between two changes leaves the total of the changes
// the caller was shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bank.h"
#include "app/games/games.h"
#include "app/games/random_source.h"
#include "app/menu.h"
#include "app/time_route_choice.h"
#include "app/transactions.h"
#include "bank_test_support.h"
#include "dropfile/test_support.h"
#include "harness/session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using banktest::ExchangeTotal;

double Digit(int digit) { return SequenceRandom::ForIndex(digit, 10); }

// A started DOOR.SYS session with the bank at its menu, on the command line
// `commandLine`; the BBS main directory (line 33) is <dir>/bbs, which has no
// nwork directory unless a test makes one.
class RouteSession {
 public:
  explicit RouteSession(
      const std::string& commandLine,
      const std::function<void(test::Session&, std::vector<std::string>&)>& prepare = nullptr)
      : s(commandLine) {
    fs::create_directories(s.dir() / "bbs");
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[32] = (s.dir() / "bbs").string();
    doorSys[33] = (s.dir() / "bbs").string();
    if (prepare) prepare(s, doorSys);
    s.WriteFile("DOOR.SYS", test::CrLfLines(doorSys));
    s.WriteFile("door.cfg", test::ConfigText("DOOR.SYS"));
    const fs::path data = fs::path(TEMPORA_SOURCE_DIR) / "data";
    fs::copy_file(data / "main.ans", s.dir() / "main.ans");
    started = !s.Run([&](Door& door) {
      door.record.doorName = "Tempora";
      door.record.doorVersion = " V1.3";
      door.DoorStartup();
      AccountFile file = AccountFile::Open("tempora.dat");
      AccountFile::Found found = file.FindOrCreate(door.record.userName, s.clock.DateText());
      bank = std::make_unique<Bank>(door, ParseBankSettings(door.configTail), std::move(file),
                                    std::move(found));
      DrawFullMenu(*bank);
      bank->TakeTimeLeftSnapshot();  // as the menu prompt takes it
    });
  }

  // Runs one option with the caller's keys `typed` and the games' chance;
  // false when the session ended in it. What the caller received in it is
  // in `sent`.
  bool Option(void (*option)(Bank&), std::string_view typed, std::vector<double> chance = {}) {
    s.line.TakeSent();
    s.line.Type(typed);
    random = std::make_unique<SequenceRandom>(std::move(chance));
    bank->randomOverride = random.get();
    bank->TakeTimeLeftSnapshot();
    const bool ended = s.Run([&](Door&) { option(*bank); });
    sent = s.line.TakeSent();
    return !ended;
  }

  // The caller quits (the drop file is written back).
  void Quit() {
    s.Run([&](Door&) { bank->ExitProgram(); });
  }

  test::Session s;
  std::unique_ptr<Bank> bank;
  std::unique_ptr<SequenceRandom> random;
  bool started = false;
  std::string sent;
};

// The four changes every route is put through, with the session total after
// each: deposit 10, withdraw 4, a number draw won with 2 on four matches
// (16 times the wager: +30), one lost with 2 (-2).
struct Step {
  const char* name;
  void (*option)(Bank&);
  std::string typed;
  std::vector<double> chance;
  int totalAfter;
};

std::vector<Step> FourChanges() {
  return {
      {"deposit 10", Deposit, "10\r", {}, -10},
      {"withdraw 4", Withdraw, "4\r", {}, -6},
      {"number draw won", PlayNumbers, "2\r1234\r", {Digit(1), Digit(2), Digit(3), Digit(4)}, 24},
      {"number draw lost", PlayNumbers, "2\r1234\r", {Digit(9), Digit(9), Digit(9), Digit(9)}, 22},
  };
}

// A route under test. `elsewhere` is a directory outside the door's, for
// the cases that name an absolute one.
struct RouteCase {
  const char* name;
  std::string (*commandLine)(const fs::path& elsewhere);
  void (*prepare)(test::Session&, std::vector<std::string>& doorSys);
  // The session total the BBS's side holds now; nothing when there is none.
  std::optional<int> (*delivered)(const test::Session&, const fs::path& elsewhere);
  std::string journalRoute;
};

std::optional<int> ExchangeAt(const fs::path& path) {
  const std::optional<std::string> bytes = [&]() -> std::optional<std::string> {
    if (!fs::exists(path)) return std::nullopt;
    return tempora::testing::ReadAll(path.string());
  }();
  if (!bytes) return std::nullopt;
  return ExchangeTotal(*bytes);
}

void BbsNwork(test::Session& s, std::vector<std::string>&) {
  fs::create_directories(s.dir() / "bbs/nwork");
}

std::vector<RouteCase> Routes() {
  return {
      {"exchange under the BBS main directory",
       [](const fs::path&) { return std::string("door.cfg"); }, BbsNwork,
       [](const test::Session& s, const fs::path&) {
         return ExchangeAt(s.dir() / "bbs/nwork/doors.tmp");
       },
       "exchange"},
      {"exchange named outright, in any case",
       [](const fs::path&) { return std::string("door.cfg /time=Exchange"); }, BbsNwork,
       [](const test::Session& s, const fs::path&) {
         return ExchangeAt(s.dir() / "bbs/nwork/doors.tmp");
       },
       "exchange"},
      {"exchange in a /NWORK= directory relative to the door's",
       [](const fs::path&) { return std::string("door.cfg /NWORK=here/nwork"); },
       [](test::Session& s, std::vector<std::string>&) {
         fs::create_directories(s.dir() / "here/nwork");
       },
       [](const test::Session& s, const fs::path&) {
         return ExchangeAt(s.dir() / "here/nwork/doors.tmp");
       },
       "exchange"},
      {"exchange in an absolute /NWORK= directory, DOOR.SYS line 33 empty",
       [](const fs::path& elsewhere) { return "door.cfg /nwork=" + elsewhere.string() + "/"; },
       [](test::Session&, std::vector<std::string>& doorSys) {
         doorSys[32].clear();
         doorSys[33].clear();
       },
       [](const test::Session&, const fs::path& elsewhere) {
         return ExchangeAt(elsewhere / "doors.tmp");
       },
       "exchange"},
      {"none", [](const fs::path&) { return std::string("door.cfg /TIME=NONE"); }, BbsNwork,
       [](const test::Session& s, const fs::path&) {
         // Nothing may have been written for the caller's time anywhere.
         EXPECT_FALSE(s.HasFile("bbs/nwork/doors.tmp"));
         EXPECT_FALSE(s.HasFile("nwork/doors.tmp"));
         return std::optional<int>();
       },
       "none"},
  };
}

TEST(TimeRouteSession, EveryChangeReachesTheBbsSideAtOnce) {
  for (const RouteCase& route : Routes()) {
    SCOPED_TRACE(route.name);
    test::TempDir elsewhere;
    RouteSession run(route.commandLine(elsewhere.path()), route.prepare);
    ASSERT_TRUE(run.started) << run.s.ScreenText();
    for (const Step& step : FourChanges()) {
      SCOPED_TRACE(step.name);
      ASSERT_TRUE(run.Option(step.option, step.typed, step.chance)) << run.s.ScreenText();
      EXPECT_EQ(run.bank->ReportedAdjustment, step.totalAfter)
          << banktest::Visible(run.sent) << run.s.ScreenText();
      const std::optional<int> delivered = route.delivered(run.s, elsewhere.path());
      if (route.journalRoute == "none") {
        EXPECT_FALSE(delivered);
      } else {
        EXPECT_EQ(delivered, step.totalAfter);
      }
    }
    run.Quit();
    EXPECT_TRUE(run.s.ErrorLog().empty());
    EXPECT_EQ(route.delivered(run.s, elsewhere.path()),
              route.journalRoute == "none" ? std::nullopt : std::optional<int>(22));
    EXPECT_EQ(banktest::Accounts(run.s), std::vector<AccountRecord>{banktest::Account(
                                             "Ada Quill", 6, banktest::kToday, 6, -6)});
    const std::string journal = run.s.ReadFile("tempora.log").value_or("");
    EXPECT_EQ(banktest::Count(journal, " route " + route.journalRoute + " caller Ada Quill\n"), 4u)
        << journal;
  }
}

}  // namespace
}  // namespace tempora
