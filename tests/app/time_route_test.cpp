// The route choice on the command line, and the exchange route's two steps
// and undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/exchange_file.h"
#include "app/exchange_route.h"
#include "app/tempora.h"
#include "app/time_route_choice.h"
#include "bank_test_support.h"
#include "dropfile/test_support.h"
#include "harness/session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

// Each command line is parsed by itself, and a row counts as refused when the error text is not
// empty, so the wording is free to change here. Option names and route words match in any case
// (/time=none), but a directory or program comes back as typed, as /var/Bbs/nwork/ and
// /opt/bbs/Add-Time show.
TEST(TimeRouteChoice, ReadsRouteAndDirectoryOrSaysWhatIsWrong) {
  struct Case {
    const char* commandLine;
    TimeRouteKind kind;
    // Unset means that /NWORK was not given, which differs from an empty value: "/NWORK=" is an
    // error.
    std::optional<std::string> nworkDir;
    bool error;
    // Compared on every row that parses, so the rows that leave it out also require that a route
    // other than Exec names no program.
    std::string program = "";
  };
  const Case cases[] = {
      {"door.cfg", TimeRouteKind::Exchange, std::nullopt, false},
      {"door.cfg /TIME=EXCHANGE", TimeRouteKind::Exchange, std::nullopt, false},
      {"door.cfg /time=none", TimeRouteKind::None, std::nullopt, false},
      {"door.cfg /Time=None /FD", TimeRouteKind::None, std::nullopt, false},
      {"door.cfg /NWORK=Nwork", TimeRouteKind::Exchange, "Nwork", false},
      {"door.cfg /nwork=/var/Bbs/nwork/ /TIME=NONE", TimeRouteKind::None, "/var/Bbs/nwork/", false},
      {"door.cfg /TIME=SBBS", TimeRouteKind::Sbbs, std::nullopt, false},
      {"door.cfg /TIME=EXEC:/opt/bbs/Add-Time", TimeRouteKind::Exec, std::nullopt, false,
       "/opt/bbs/Add-Time"},
      {"door.cfg /time=exec:hooks/Time /nwork=x", TimeRouteKind::Exec, "x", false, "hooks/Time"},
      {"door.cfg /TIME=EXEC:", TimeRouteKind::Exchange, std::nullopt, true},
      {"door.cfg /TIME=", TimeRouteKind::Exchange, std::nullopt, true},
      {"door.cfg /TIME=WWIV", TimeRouteKind::Exchange, std::nullopt, true},
      {"door.cfg /TIME=NONEX", TimeRouteKind::Exchange, std::nullopt, true},
      {"door.cfg /NWORK=", TimeRouteKind::Exchange, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const ParsedTimeRoute parsed = ParseTimeRouteChoice(c.commandLine);
    EXPECT_EQ(!parsed.error.empty(), c.error) << parsed.error;
    // The kind and directory in an error row are only fillers, so the choice is not compared.
    if (c.error) continue;
    EXPECT_EQ(parsed.choice.kind, c.kind);
    EXPECT_EQ(parsed.choice.nworkDir, c.nworkDir);
    EXPECT_EQ(parsed.choice.program, c.program);
  }
}

// Without a named directory the path is the BBS directory plus nwork, with backslashes turned into
// slashes. A named directory replaces both, so "nwork" gives nwork/doors.tmp whatever the BBS
// directory is.
TEST(TimeRouteChoice, ExchangePathFollowsTheDirectoryNamedOrTheBbs) {
  EXPECT_EQ(ExchangePathFor(std::nullopt, "C:\\BBS"), "C:/BBS/nwork/doors.tmp");
  EXPECT_EQ(ExchangePathFor(std::nullopt, ""), "/nwork/doors.tmp");
  EXPECT_EQ(ExchangePathFor(std::string("nwork"), "/sbbs/node1"), "nwork/doors.tmp");
  // Every trailing slash goes before the file name is joined on; the root in the next case still
  // keeps its single slash.
  EXPECT_EQ(ExchangePathFor(std::string("/srv/x//"), "/sbbs/node1"), "/srv/x/doors.tmp");
  EXPECT_EQ(ExchangePathFor(std::string("/"), ""), "/doors.tmp");
}

TEST(CommandLineRefusal, EachMistakeStopsTheDoorBeforeTheSessionNamedOnce) {
  struct Case {
    const char* commandLine;
    const char* named;  // the start of the one line that says what is wrong
  };
  const Case cases[] = {
      {"door.cfg /TIME=SOMEWHERE", "/TIME=SOMEWHERE: not a time route"},
      {"door.cfg /TIME:NONE", "/TIME:NONE: not an option of the door"},
      {"door.cfg TIME=NONE", "TIME=NONE: not an option of the door"},
      {"door.cfg /TIEM=NONE", "/TIEM=NONE: not an option of the door"},
      {"door.cfg /UTF-8", "/UTF-8: not an option of the door"},
      {"door.cfg /NWORK", "/NWORK: needs a value, as in /NWORK=dir"},
      {"door.cfg /FOO /TIME=NONE", "/FOO: not an option of the door"},
      {"door.cfg /NWORK=", "/NWORK= needs a directory"},
      {"door.cfg /PACE=fast", "/PACE=fast: not a line speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    test::Session s(c.commandLine);
    // The configuration and drop file are usable, so the refusal can only come from the command
    // line.
    s.WriteFile("door.cfg", test::ConfigText("DOOR.SYS"));
    s.WriteFile("DOOR.SYS", test::DoorSysText());
    EXPECT_EQ(s.RunProgram(), kRefusedExit);
    // The console wraps the long line at column 80: read it as one.
    std::string screen = s.ScreenText();
    std::erase(screen, '\n');
    const std::size_t at = screen.find(std::string("tempora: ") + c.named);
    EXPECT_NE(at, std::string::npos) << screen;
    // The search resumes just past the first hit, so a second message anywhere later on the screen
    // fails the row.
    EXPECT_EQ(screen.find("tempora: ", at + 1), std::string::npos) << "said once: " << screen;
    // Only a malformed or unknown option brings the list of options. A known option with a bad
    // value, such as /PACE=fast, gets its own message and the list is not checked.
    if (std::string_view(c.named).find("option") != std::string_view::npos ||
        std::string_view(c.named).find("value") != std::string_view::npos) {
      EXPECT_NE(screen.find("(options: LOCAL /FD /n"), std::string::npos) << screen;
    }
    EXPECT_TRUE(s.Sent().empty()) << "the caller's line was not even opened";
    EXPECT_EQ(s.ReadFile("DOOR.SYS"), test::DoorSysText());
    EXPECT_FALSE(s.HasFile("tempora.dat"));
    const std::vector<std::string> log = s.ErrorLog();
    // Stops the test here on a wrong count, because the next line reads log[0].
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("Archway: ERROR #  5  in Line 3  ON ")) << log[0];
  }
}

TEST(ExchangeRoute, DeliversInTwoStepsAndDescribesTheRecordForTheIntent) {
  tempora::testing::ScratchDir dir;
  const std::string path = (fs::path(dir.path()) / "doors.tmp").string();
  // Leaves a total of 5 in the file, so the test can tell adding to it from replacing it.
  ReportToExchange(path, 5);  // another door's minutes
  ExchangeRoute route(path);
  EXPECT_EQ(route.Capacity(0), TimeCapacity{});

  // Begin works out the new record but leaves the file alone: the total read back below is still
  // 5.
  std::unique_ptr<TimeDelivery> delivery = route.Begin(0, -10);
  const std::string before = tempora::testing::ReadAll(path);
  EXPECT_EQ(banktest::ExchangeTotal(before), 5) << "not yet delivered";
  Intent intent;
  delivery->Describe(intent);
  ASSERT_TRUE(intent.exchange);
  EXPECT_EQ(intent.exchange->before, before);
  // The change is added to what the other door left: 5 - 10 = -5.
  EXPECT_EQ(banktest::ExchangeTotal(intent.exchange->after), -5);
  EXPECT_EQ(intent.route, RoutePart::None) << "a piece, completed from its bytes";
  IntentLog log =
      IntentLog::Open(IntentPlaceBeside((fs::path(dir.path()) / "tempora.dat").string(), 1));
  EXPECT_EQ(delivery->Deliver(log), Delivery::Delivered);
  // The file must match the intent's bytes exactly, since a delivery completed from the intent has
  // only those bytes to write.
  EXPECT_EQ(tempora::testing::ReadAll(path), intent.exchange->after);
  EXPECT_EQ(route.ExchangeFile(), path);
}

}  // namespace
}  // namespace tempora
