// The caller's time through each time route over whole sessions: a DOOR.SYS
// caller deposits, withdraws, wins and loses a number draw, and after every
// settled change the BBS's side holds the session's total; the journal names
// the route; a change the route could not deliver is taken back.
#include <gtest/gtest.h>

#include <filesystem>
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
#include "route_session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using banktest::ExchangeTotal;
using routetest::kFourMatches;
using routetest::kNoMatch;
using routetest::Node;
using routetest::RouteSession;
using routetest::RunSteps;
using routetest::Step;

// The four changes every route is put through, with the session total after
// each: deposit 10, withdraw 4, a number draw won with 2 on four matches
// (16 times the wager: +30), one lost with 2 (-2).
std::vector<Step> FourChanges() {
  return {
      {"deposit 10", Deposit, "10\r", {}, -10, ""},
      {"withdraw 4", Withdraw, "4\r", {}, -6, ""},
      {"number draw won", PlayNumbers, "2\r1234\r", kFourMatches, 24, ""},
      {"number draw lost", PlayNumbers, "2\r1234\r", kNoMatch, 22, ""},
  };
}

// A route under test. `elsewhere` is a directory outside the door's, for
// the cases that name an absolute one.
struct RouteCase {
  const char* name;
  std::string (*commandLine)(const fs::path& elsewhere);
  void (*prepare)(test::Session&, Node& node);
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

void BbsNwork(test::Session& s, Node&) { fs::create_directories(s.dir() / "bbs/nwork"); }

// A program in the door directory that notes its arguments, one run a line,
// and exits with `status` when the change is `failOn`.
void WriteTimeHook(const test::Session& s, const std::string& failOn = "none", int status = 0) {
  s.WriteFile("time-hook",
              "#!/bin/sh\n"
              "printf '%s|' \"$@\" >> hook.log; echo >> hook.log\n"
              "[ \"$2\" = \"" +
                  failOn + "\" ] && exit " + std::to_string(status) +
                  "\n"
                  "echo this output goes nowhere\nexit 0\n");
  fs::permissions(s.dir() / "time-hook", fs::perms::owner_all);
}

// The runs hook.log noted: their arguments.
std::vector<std::vector<std::string>> HookRuns(const test::Session& s) {
  std::vector<std::vector<std::string>> runs;
  const std::string log = s.ReadFile("hook.log").value_or("");
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at);
    at = end == std::string::npos ? log.size() : end + 1;
    std::vector<std::string> args;
    std::size_t from = 0;
    for (std::size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', from)) {
      args.push_back(line.substr(from, bar - from));
      from = bar + 1;
    }
    runs.push_back(args);
  }
  return runs;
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
       [](test::Session& s, Node&) { fs::create_directories(s.dir() / "here/nwork"); },
       [](const test::Session& s, const fs::path&) {
         return ExchangeAt(s.dir() / "here/nwork/doors.tmp");
       },
       "exchange"},
      {"exchange in an absolute /NWORK= directory, DOOR.SYS line 33 empty",
       [](const fs::path& elsewhere) { return "door.cfg /nwork=" + elsewhere.string() + "/"; },
       [](test::Session&, Node& node) {
         node.doorSys[32].clear();
         node.doorSys[33].clear();
       },
       [](const test::Session&, const fs::path& elsewhere) {
         return ExchangeAt(elsewhere / "doors.tmp");
       },
       "exchange"},
      {"exec, a program in the door directory",
       [](const fs::path&) { return std::string("door.cfg /TIME=EXEC:./time-hook"); },
       [](test::Session& s, Node& node) {
         BbsNwork(s, node);
         WriteTimeHook(s);
       },
       [](const test::Session& s, const fs::path&) -> std::optional<int> {
         EXPECT_FALSE(s.HasFile("bbs/nwork/doors.tmp"));
         const auto runs = HookRuns(s);
         if (runs.empty()) return std::nullopt;
         // TOTAL CHANGE NODE CALLER DROPFILE SESSION SEQUENCE
         EXPECT_EQ(runs.back().size(), 7u);
         if (runs.back().size() != 7) return std::nullopt;
         EXPECT_EQ(runs.back()[2], "1");
         EXPECT_EQ(runs.back()[3], "Ada Quill");
         EXPECT_EQ(runs.back()[4], "DOOR.SYS");
         EXPECT_EQ(runs.back()[5], runs.front()[5]) << "one session";
         EXPECT_EQ(runs.back()[6], std::to_string(runs.size())) << "each change its number";
         return std::stoi(runs.back()[0]);
       },
       "exec"},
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
    ASSERT_NO_FATAL_FAILURE(RunSteps(run, FourChanges(), [&](int total) {
      const std::optional<int> delivered = route.delivered(run.s, elsewhere.path());
      if (route.journalRoute == "none") {
        EXPECT_FALSE(delivered);
      } else {
        EXPECT_EQ(delivered, total);
      }
    }));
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

// A run that fails takes the change back: the caller keeps the account and
// the time as they were, is told so, and the next run's total leaves it out.
TEST(TimeRouteSession, AChangeTheProgramDidNotTakeIsTakenBack) {
  RouteSession run("door.cfg /TIME=EXEC:./time-hook", [](test::Session& s, Node&) {
    WriteTimeHook(s, "4", 3);  // the withdrawal of 4 fails
  });
  ASSERT_TRUE(run.started);
  const std::vector<Step> steps = FourChanges();
  ASSERT_TRUE(run.Option(steps[0].option, steps[0].typed));  // deposit 10
  const AccountRecord afterDeposit = run.bank->account;

  ASSERT_TRUE(run.Option(steps[1].option, steps[1].typed));  // withdraw 4: fails
  EXPECT_NE(run.sent.find(banktest::Row(20) + banktest::kRed +
                          "Your time could not reach the BBS: nothing was changed!"),
            std::string::npos)
      << banktest::Visible(run.sent);
  EXPECT_EQ(run.sent.find("Your current Balance is"), std::string::npos);
  EXPECT_EQ(run.bank->ReportedAdjustment, -10);
  EXPECT_EQ(run.bank->SessionAdjustment, -10);
  EXPECT_EQ(run.bank->account, afterDeposit);
  EXPECT_EQ(banktest::Accounts(run.s), std::vector<AccountRecord>{afterDeposit});

  ASSERT_TRUE(run.Option(steps[2].option, steps[2].typed, steps[2].chance));  // won: +30
  EXPECT_EQ(run.bank->ReportedAdjustment, 20);
  const auto runs = HookRuns(run.s);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1][0] + " " + runs[1][1], "-6 4");
  EXPECT_EQ(runs[2][0] + " " + runs[2][1], "20 30");
  const std::string journal = run.s.ReadFile("tempora.log").value_or("");
  EXPECT_EQ(banktest::Count(journal, "withdrawal"), 0u) << journal;
  EXPECT_EQ(banktest::Count(journal, " route exec "), 2u) << journal;
}

TEST(TimeRouteSession, APlayTheProgramDidNotTakeIsCalledOff) {
  RouteSession run("door.cfg /TIME=EXEC:./time-hook",
                   [](test::Session& s, Node&) { WriteTimeHook(s, "30", 1); });
  ASSERT_TRUE(run.started);
  const Step won = FourChanges()[2];
  ASSERT_TRUE(run.Option(won.option, won.typed, won.chance));
  EXPECT_NE(run.sent.find("Your time could not reach the BBS: nothing was changed!"),
            std::string::npos);
  EXPECT_EQ(run.sent.find("The computer has randomly selected"), std::string::npos)
      << "nothing of the play is shown";
  EXPECT_EQ(run.bank->SessionAdjustment, 0);
  EXPECT_FALSE(run.s.HasFile("tempora.log"));
}

// A /NWORK= directory that is not there: the first change ends the session
// with "Path not found", and the deposit is taken back out of the account.
TEST(TimeRouteSession, AMissingNworkDirectoryEndsTheSessionWithTheDepositUndone) {
  RouteSession run("door.cfg /NWORK=no/such/dir");
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.Option(Deposit, "10\r"));
  ASSERT_EQ(run.s.ErrorLog().size(), 1u);
  EXPECT_NE(run.s.ErrorLog()[0].find("ERROR #  76"), std::string::npos) << run.s.ErrorLog()[0];
  EXPECT_EQ(banktest::Accounts(run.s),
            std::vector<AccountRecord>{banktest::Account("Ada Quill", 0, banktest::kToday, 0, 0)});
  EXPECT_FALSE(run.s.HasFile("tempora.log"));
}

}  // namespace
}  // namespace tempora
