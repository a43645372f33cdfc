// The route choice on the command line, and the exchange route's two steps
// and undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/exchange_file.h"
#include "app/exchange_route.h"
#include "app/time_route_choice.h"
#include "bank_test_support.h"
#include "dropfile/test_support.h"
#include "harness/session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

TEST(TimeRouteChoice, ReadsRouteAndDirectoryOrSaysWhatIsWrong) {
  struct Case {
    const char* commandLine;
    TimeRouteKind kind;
    std::optional<std::string> nworkDir;
    bool error;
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
    if (c.error) continue;
    EXPECT_EQ(parsed.choice.kind, c.kind);
    EXPECT_EQ(parsed.choice.nworkDir, c.nworkDir);
    EXPECT_EQ(parsed.choice.program, c.program);
  }
}

TEST(TimeRouteChoice, ExchangePathFollowsTheDirectoryNamedOrTheBbs) {
  EXPECT_EQ(ExchangePathFor(std::nullopt, "C:\\BBS"), "C:/BBS/nwork/doors.tmp");
  EXPECT_EQ(ExchangePathFor(std::nullopt, ""), "/nwork/doors.tmp");
  EXPECT_EQ(ExchangePathFor(std::string("nwork"), "/sbbs/node1"), "nwork/doors.tmp");
  EXPECT_EQ(ExchangePathFor(std::string("/srv/x//"), "/sbbs/node1"), "/srv/x/doors.tmp");
  EXPECT_EQ(ExchangePathFor(std::string("/"), ""), "/doors.tmp");
}

TEST(TimeRouteChoice, AnUnknownRouteStopsTheDoorBeforeTheSession) {
  test::Session s("door.cfg /TIME=SOMEWHERE");
  s.WriteFile("door.cfg", test::ConfigText("DOOR.SYS"));
  s.WriteFile("DOOR.SYS", test::DoorSysText());
  EXPECT_EQ(s.RunProgram(), 0);
  EXPECT_NE(s.ScreenText().find("/TIME=SOMEWHERE: not a time route"), std::string::npos)
      << s.ScreenText();
  EXPECT_TRUE(s.Sent().empty()) << "the caller's line was not even opened";
  EXPECT_EQ(s.ReadFile("DOOR.SYS"), test::DoorSysText());
  EXPECT_FALSE(s.HasFile("tempora.dat"));
  EXPECT_TRUE(s.ErrorLog().empty());
}

TEST(ExchangeRoute, DeliversInTwoStepsAndDescribesTheRecordForTheIntent) {
  tempora::testing::ScratchDir dir;
  const std::string path = (fs::path(dir.path()) / "doors.tmp").string();
  ReportToExchange(path, 5);  // another door's minutes
  ExchangeRoute route(path);
  EXPECT_EQ(route.Capacity(0), TimeCapacity{});

  std::unique_ptr<TimeDelivery> delivery = route.Begin(0, -10);
  const std::string before = tempora::testing::ReadAll(path);
  EXPECT_EQ(banktest::ExchangeTotal(before), 5) << "not yet delivered";
  Intent intent;
  delivery->Describe(intent);
  ASSERT_TRUE(intent.exchange);
  EXPECT_EQ(intent.exchange->before, before);
  EXPECT_EQ(banktest::ExchangeTotal(intent.exchange->after), -5);
  EXPECT_EQ(intent.route, RoutePart::None) << "a piece, completed from its bytes";
  IntentLog log =
      IntentLog::Open(IntentPlaceBeside((fs::path(dir.path()) / "tempora.dat").string(), 1));
  EXPECT_EQ(delivery->Deliver(log), Delivery::Delivered);
  EXPECT_EQ(tempora::testing::ReadAll(path), intent.exchange->after);
  EXPECT_EQ(route.ExchangeFile(), path);
}

}  // namespace
}  // namespace tempora
