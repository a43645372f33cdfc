// /TIME=SBBS over whole sessions: after every settled change the file the
// BBS reads back holds the session's total (DOOR.SYS line 42 = the credits
// given + the total; MODUSER.DAT line 9 = the total), what the bank may take
// is bounded by what the BBS can take, and a line cut leaves the total of
// the changes the caller was shown. The exchange file is never written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/games/games.h"
#include "app/sbbs_route.h"
#include "app/screens.h"
#include "app/transactions.h"
#include "bank_test_support.h"
#include "dropfile/test_support.h"
#include "dropfile/text_lines.h"
#include "route_session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using banktest::Visible;
using routetest::kFourMatches;
using routetest::kNoMatch;
using routetest::Node;
using routetest::RouteSession;
using routetest::RunSteps;
using routetest::Step;
using tempora::testing::LineAt;

TEST(SbbsRouteSession, DoorSysLine42IsTheCreditsGivenPlusTheTotalAfterEveryChange) {
  RouteSession run("door.cfg /TIME=SBBS", [](test::Session& s, Node& node) {
    fs::create_directories(s.dir() / "bbs/nwork");
    node.lineEnd = "\n";  // as that BBS writes a native door's DOOR.SYS
    node.doorSys[41] = "12";
  });
  ASSERT_TRUE(run.started) << run.s.ScreenText();
  const std::string entry = run.s.ReadFile("DOOR.SYS").value();

  const std::vector<Step> steps = {
      {"deposit 10", Deposit, "10\r", {}, -10, ""},
      {"a wager above the 2 minutes the BBS can still take",
       PlayNumbers,
       "5\r",
       {},
       -10,
       "Wager cannot exceed 2 minutes on this BBS!"},
      {"a deposit above them",
       Deposit,
       "3\r",
       {},
       -10,
       "Deposit cannot exceed 2 minutes on this BBS!"},
      {"withdraw 4", Withdraw, "4\r", {}, -6, ""},
      {"number draw won", PlayNumbers, "2\r1234\r", kFourMatches, 24, ""},
      {"number draw lost", PlayNumbers, "2\r1234\r", kNoMatch, 22, ""},
  };
  // The empty MODUSER.DAT that lets the next session see whether the BBS
  // read this one back.
  EXPECT_EQ(run.s.ReadFile("MODUSER.DAT"), "");
  RunSteps(run, steps, [&](int total) {
    const std::string doorSys = run.s.ReadFile("DOOR.SYS").value();
    EXPECT_EQ(LineAt(doorSys, 42), std::to_string(12 + total));
    EXPECT_EQ(doorSys.find('\r'), std::string::npos) << "written with the line ends read";
    EXPECT_FALSE(run.s.HasFile("bbs/nwork/doors.tmp"));
  });

  // The limit shows where the deposit limit shows: 34 credits, below the
  // 35 minutes left and the bank's own limits.
  ASSERT_TRUE(run.Option(ShowBalance, ""));
  EXPECT_NE(run.sent.find("You can deposit up to 34 minutes at this time."), std::string::npos)
      << Visible(run.sent);

  // The caller hangs up: the end's write-back keeps the total.
  run.s.line.HangUp();
  EXPECT_FALSE(run.Option(ShowBalance, ""));
  const std::string left = run.s.ReadFile("DOOR.SYS").value();
  EXPECT_EQ(LineAt(left, 42), "34");
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 52);
  EXPECT_EQ(left.find('\r'), std::string::npos);
  // What the BBS reads back besides: level, flags, expiration, downloads.
  for (std::size_t n : {15, 23, 25, 29, 30}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(LineAt(left, n), LineAt(entry, n));
  }
  EXPECT_TRUE(run.s.ErrorLog().empty());
  EXPECT_NE(run.s.ReadFile("tempora.log").value_or("").find(" route sbbs caller Ada Quill\n"),
            std::string::npos);
}

// The wager question's maximum is what the BBS can take when that is below
// the bank's own 10.
TEST(SbbsRouteSession, TheWagerQuestionShowsWhatTheBbsCanTake) {
  RouteSession run("door.cfg /TIME=SBBS", [](test::Session& s, Node& node) {
    fs::create_directories(s.dir() / "bbs/nwork");
    node.doorSys[41] = "6";
  });
  ASSERT_TRUE(run.started) << run.s.ScreenText();
  ASSERT_TRUE(run.Option(PlayNumbers, "0\r"));
  EXPECT_NE(run.sent.find("Enter your wager(max= 6), or 0 to quit: "), std::string::npos)
      << Visible(run.sent);
  EXPECT_EQ(run.sent.find("max= 10"), std::string::npos);
}

// The minutes a MODUSER.DAT session can take are those it gave: 20 banked
// minutes, withdrawn and played back.
std::vector<Step> ModUserSteps() {
  return {
      {"a deposit before anything was given",
       Deposit,
       "5\r",
       {},
       0,
       "Deposit cannot exceed 0 minutes on this BBS!"},
      {"withdraw 4", Withdraw, "4\r", {}, 4, ""},
      {"a deposit above the 4 given",
       Deposit,
       "5\r",
       {},
       4,
       "Deposit cannot exceed 4 minutes on this BBS!"},
      {"deposit 3", Deposit, "3\r", {}, 1, ""},
      {"number draw won", PlayNumbers, "1\r1234\r", kFourMatches, 16, ""},
      {"number draw lost", PlayNumbers, "1\r1234\r", kNoMatch, 15, ""},
  };
}

void GiveBalance(RouteSession& run, int balance) {
  run.bank->account.balance = static_cast<std::int16_t>(balance);
  run.bank->accountFile.Write(run.bank->accountRecordNumber, run.bank->account);
}

TEST(SbbsRouteSession, ModUserDatLineNineIsTheTotalBesideEachKindsDropFile) {
  const struct {
    const char* dropFile;
    const char* fixture;
  } kinds[] = {
      {"DOOR32.SYS", "door32.sys"},
      {"CALLINFO.BBS", "callinfo.bbs"},
      {"SFDOORS.DAT", "sfdoors.dat"},
      {"TRIBBS.SYS", "tribbs.sys"},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.dropFile);
    RouteSession run("door.cfg /TIME=SBBS", [&](test::Session& s, Node& node) {
      fs::create_directories(s.dir() / "nwork");
      node.dropFile = std::string("node1/") + kind.dropFile;
      fs::create_directories(s.dir() / "node1");
      node.dropFileBytes = tempora::testing::DataFile(kind.fixture);
    });
    ASSERT_TRUE(run.started) << run.s.ScreenText();
    GiveBalance(run, 20);
    RunSteps(run, ModUserSteps(), [&](int total) {
      const std::optional<std::string> modUser = run.s.ReadFile("node1/MODUSER.DAT");
      if (total == 0) {
        EXPECT_FALSE(modUser);
        return;
      }
      ASSERT_TRUE(modUser);
      // Lines 1 to 8 empty (they change nothing), with the drop file's line
      // ends.
      EXPECT_EQ(*modUser, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + std::to_string(total) + "\r\n");
      EXPECT_FALSE(run.s.HasFile("nwork/doors.tmp"));
    });
    run.s.line.HangUp();
    EXPECT_FALSE(run.Option(ShowBalance, ""));
    EXPECT_EQ(run.s.ReadFile("node1/MODUSER.DAT"), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n15\r\n");
    EXPECT_TRUE(run.s.ErrorLog().empty());
  }
}

// A MODUSER.DAT found at start (one another door left beside DOOR32.SYS, or
// the empty one a DOOR.SYS session leaves) means the BBS did not read back
// the last session and will not read this one: nothing moves, the caller is
// told at every try, the files stay as they were and the error log says why.
TEST(SbbsRouteSession, AModUserDatFoundAtStartMeansNothingMoves) {
  const struct {
    const char* name;
    std::string modUser;
    std::function<void(Node&)> prepare;
  } cases[] = {
      {"DOOR32.SYS", "5\n\n\n\n\n\n\n\n-2\n",
       [](Node& node) {
         node.dropFile = "DOOR32.SYS";
         node.dropFileBytes = tempora::testing::DataFile("door32.sys");
       }},
      {"DOOR.SYS", "", [](Node& node) { node.doorSys[41] = "30"; }},
      {"DOOR32.SYS, a MODUSER.DAT of 10 MB (never read)", std::string(10 << 20, '\n'),
       [](Node& node) {
         node.dropFile = "DOOR32.SYS";
         node.dropFileBytes = tempora::testing::DataFile("door32.sys");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RouteSession run("door.cfg /TIME=SBBS", [&](test::Session& s, Node& node) {
      c.prepare(node);
      s.WriteFile("MODUSER.DAT", c.modUser);
    });
    ASSERT_TRUE(run.started) << run.s.ScreenText();
    GiveBalance(run, 20);
    const std::string before = run.s.ReadFile(run.bank->door.record.dropFilePath).value();
    ASSERT_TRUE(run.Option(ShowBalance, ""));
    EXPECT_NE(run.sent.find("You can deposit up to 0 minutes at this time."), std::string::npos);
    EXPECT_NE(run.sent.find("You can withdraw up to 0 minutes at this time."), std::string::npos);
    const std::string refusal(SbbsRoute::kNotReadBackText);
    RunSteps(run,
             {
                 {"deposit", Deposit, "5\r", {}, 0, refusal},
                 {"wager", PlayNumbers, "1\r", {}, 0, refusal},
                 {"withdrawal", Withdraw, "5\r", {}, 0, refusal},
             },
             [&](int) {
               EXPECT_EQ(run.s.ReadFile(run.bank->door.record.dropFilePath), before);
               EXPECT_EQ(run.s.ReadFile("MODUSER.DAT"), c.modUser);
             });
    EXPECT_EQ(run.bank->account.balance, 20);
    const std::vector<std::string> log = run.s.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Archway: NOTE /TIME=SBBS: ", 0), 0u) << log[0];
    EXPECT_NE(
        log[0].find("MODUSER.DAT was there when the door started, so the BBS is not "
                    "reading back what the door changes (set \"Program Can Modify User "
                    "Data\" to Yes for the door in SCFG): no minute moves in this session ON "),
        std::string::npos)
        << log[0];
    run.s.line.HangUp();
    EXPECT_FALSE(run.Option(ShowBalance, ""));
    if (std::string_view(c.name) == "DOOR.SYS") {
      EXPECT_EQ(LineAt(run.s.ReadFile("DOOR.SYS").value(), 42), "30")
          << "what the BBS reads back is what it wrote";
    }
  }
}

// With nothing the route can write to, nothing can be taken or given: the
// limits show 0, every deposit, wager and withdrawal is refused, and no file
// is made for the caller's time.
TEST(SbbsRouteSession, WithNoWayBackNothingIsTakenOrGiven) {
  const struct {
    const char* name;
    std::function<void(test::Session&, Node&)> prepare;
  } cases[] = {
      {"DORINFO1.DEF: nothing holds time",
       [](test::Session&, Node& node) {
         node.dropFile = "DORINFO1.DEF";
         node.dropFileBytes = tempora::testing::DataFile("DORINFO3.DEF");
       }},
      {"DOOR.SYS of 41 lines", [](test::Session&, Node& node) { node.doorSys.resize(41); }},
      {"DOOR.SYS line 42 not a number",
       [](test::Session&, Node& node) { node.doorSys[41] = "none"; }},
      {"DOOR.SYS line 34 empty: written back with 33 lines",
       [](test::Session&, Node& node) { node.doorSys[33].clear(); }},
      {"MODUSER.DAT a directory",
       [](test::Session& s, Node& node) {
         node.dropFile = "DOOR32.SYS";
         node.dropFileBytes = tempora::testing::DataFile("door32.sys");
         fs::create_directory(s.dir() / "MODUSER.DAT");
       }},
      {"MODUSER.DAT a symlink",
       [](test::Session& s, Node& node) {
         node.dropFile = "DOOR32.SYS";
         node.dropFileBytes = tempora::testing::DataFile("door32.sys");
         s.WriteFile("target", "keep\n");
         fs::create_symlink(s.dir() / "target", s.dir() / "MODUSER.DAT");
       }},
      // Far more than 17 short lines: not cut down to what fits, left alone.
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RouteSession run("door.cfg /TIME=SBBS", [&](test::Session& s, Node& node) {
      fs::create_directories(s.dir() / "bbs/nwork");
      c.prepare(s, node);
    });
    ASSERT_TRUE(run.started) << run.s.ScreenText();
    GiveBalance(run, 20);
    const std::string before = run.s.ReadFile(run.bank->door.record.dropFilePath).value();
    ASSERT_TRUE(run.Option(ShowBalance, ""));
    EXPECT_NE(run.sent.find("You can deposit up to 0 minutes at this time."), std::string::npos);
    EXPECT_NE(run.sent.find("You can withdraw up to 0 minutes at this time."), std::string::npos);
    RunSteps(
        run,
        {
            {"deposit", Deposit, "5\r", {}, 0, "Deposit cannot exceed 0 minutes on this BBS!"},
            {"wager", PlayNumbers, "1\r", {}, 0, "Wager cannot exceed 0 minutes on this BBS!"},
            {"withdrawal", Withdraw, "5\r", {}, 0, "This BBS cannot receive withdrawn minutes!"},
        },
        [&](int) {
          EXPECT_EQ(run.s.ReadFile(run.bank->door.record.dropFilePath), before);
          EXPECT_FALSE(run.s.HasFile("bbs/nwork/doors.tmp"));
          EXPECT_FALSE(run.s.HasFile("nwork/doors.tmp"));
        });
    EXPECT_EQ(run.bank->account.balance, 20);
    if (fs::is_symlink(run.s.dir() / "MODUSER.DAT")) {
      EXPECT_EQ(run.s.ReadFile("target"), "keep\n");
    }
    if (fs::is_regular_file(fs::symlink_status(run.s.dir() / "MODUSER.DAT"))) {
      EXPECT_EQ(fs::file_size(run.s.dir() / "MODUSER.DAT"), 10u << 20);
      EXPECT_EQ(run.s.ReadFile("MODUSER.DAT")->substr(0, 12), "5\n\n\n\n\n\n\n\n-2\n");
    }
  }
}

}  // namespace
}  // namespace tempora
