// The door kit's Session calls that the example door does not make, each in
// a whole session on the harness: a key read, a display file, the door's
// own settings, an early End, time taken away, a watchdog and a failure of
// the door's own code.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "harness/session.h"
#include "kit/door_kit.h"

namespace tempora::test {
namespace {

constexpr kit::DoorInfo kInfo{.name = "Kit Door", .version = " 2.0"};

// A DOOR.SYS session with the door's settings "lines=3" after the four lines
// of the configuration file; `body` is the door.
struct KitSession {
  Session s;
  int exitCode = -1;
  KitSession() {
    s.WriteFile("door.cfg", ConfigText("DOOR.SYS", "Quill BBS", "lines=3\r\n"));
    s.WriteFile("DOOR.SYS", DoorSysText());
  }
  void Run(const kit::SessionBody& body) {
    s.Run([&](Door& door) { exitCode = kit::RunDoor(door, kInfo, body); });
  }
  std::string DoorSysLine(int n) const {
    const std::string file = s.ReadFile("DOOR.SYS").value_or("");
    std::size_t at = 0;
    for (int line = 1; line < n; ++line) at = file.find("\r\n", at) + 2;
    return file.substr(at, file.find("\r\n", at) - at);
  }
};

TEST(KitSession, ReadKeyTakesOneKeyUnshownAndEnterAsEmpty) {
  KitSession k;
  k.s.line.TypeAfter(2, "x");
  k.s.line.TypeAfter(4, "\r");
  std::vector<std::string> keys;
  k.Run([&](kit::Session& s) {
    s.Print("Key: ");
    keys.push_back(s.ReadKey());
    keys.push_back(s.ReadKey());
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"x", ""}));
  EXPECT_EQ(k.exitCode, 0);
  // Not echoed: the prompt's line holds the prompt alone.
  EXPECT_EQ(k.s.ScreenText(1, 1), "Key:\n") << k.s.ScreenText();
}

TEST(KitSession, SettingsAreTheConfigurationAfterItsFourLines) {
  KitSession k;
  std::string settings;
  k.Run([&](kit::Session& s) { settings = s.settings(); });
  EXPECT_EQ(settings, "lines=3\r\n");
}

TEST(KitSession, ShowFileSendsADisplayFileAsItIsAndTellsOfAMissingOne) {
  KitSession k;
  k.s.WriteFile("news.ans", "\x1b[1;33mFresh news\x1b[0m today\r\n");
  k.Run([&](kit::Session& s) {
    s.ShowFile("news.ans");
    s.ShowFile("nothere.ans");
  });
  EXPECT_NE(k.s.Sent().find("\x1b[1;33mFresh news\x1b[0m today"), std::string::npos);
  EXPECT_NE(k.s.Sent().find("File not found!"), std::string::npos);
  EXPECT_EQ(k.exitCode, 0);
}

TEST(KitSession, EndLeavesAtOnceAndAdjustTimeGoesBackInTheDropFile) {
  const struct {
    int minutes;
    const char* left;  // DOOR.SYS line 19 written back (45 at entry)
  } cases[] = {{10, "55"}, {-5, "40"}, {0, "45"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes);
    KitSession k;
    bool after = false;
    int shown = 0;
    k.Run([&](kit::Session& s) {
      s.AdjustTime(c.minutes);
      shown = s.MinutesLeft();
      s.End();
      after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(k.exitCode, 0);
    EXPECT_EQ(std::to_string(shown), c.left);
    EXPECT_EQ(k.DoorSysLine(19), c.left);
    EXPECT_NE(k.s.Sent().find("Thank you for using Kit Door"), std::string::npos);
  }
}

TEST(KitSession, AnIdleCallerIsEndedByTheInactivityWatchdog) {
  KitSession k;
  bool returned = false;
  k.Run([&](kit::Session& s) {
    s.ReadLine({.prompt = "Name: "});
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_NE(k.s.Sent().find("Keyboard timeout after"), std::string::npos);
  EXPECT_FALSE(k.s.line.IsOpen());
}

TEST(KitSession, AFailureOfTheDoorsCodeEndsThroughTheErrorReport) {
  KitSession k;
  k.Run([](kit::Session&) { throw std::runtime_error("the door's own failure"); });
  EXPECT_EQ(k.exitCode, 0);
  EXPECT_FALSE(k.s.ErrorLog().empty());
}

}  // namespace
}  // namespace tempora::test
