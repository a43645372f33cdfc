// The example door of the kit, examples/hello-door, run in-process on the
// harness as its own tests would: a scripted caller reads the wall and adds
// a line; the wall file and the written-back drop file are checked after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/session.h"
#include "kit/door_kit.h"
#include "wall.h"

namespace tempora::test {
namespace {

constexpr kit::DoorInfo kInfo{.name = "Hello Door", .version = " 1.0"};

// DOOR.SYS's minutes-left line (19) as the session wrote it back.
std::string MinutesLeftWrittenBack(const Session& s) {
  const std::string file = s.ReadFile("DOOR.SYS").value_or("");
  std::size_t at = 0;
  for (int line = 1; line < 19; ++line) at = file.find("\r\n", at) + 2;
  return file.substr(at, file.find("\r\n", at) - at);
}

struct Visit {
  std::string typed;
  std::string wallAfter;  // the wall's last line after the visit
  int minutesGained;      // over a visit that writes nothing (the first)
};

TEST(HelloDoor, TheCallerReadsTheLastLinesAndAddsOne) {
  std::string wall;
  for (int i = 1; i <= 12; ++i) wall += "Someone: line " + std::to_string(i) + "\n";
  const std::vector<Visit> visits = {
      {"\r", "Someone: line 12", 0},
      {"   \r", "Someone: line 12", 0},
      {"Hello from Ada\r", "Ada Quill: Hello from Ada", 1},
  };
  int minutesOfNoLine = -1;
  for (const Visit& visit : visits) {
    SCOPED_TRACE(visit.typed);
    Session s;
    s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
    s.WriteFile("DOOR.SYS", DoorSysText());
    s.WriteFile("wall.txt", wall);
    s.line.TypeAfter(5, visit.typed);
    int exitCode = -1;
    s.Run([&](Door& door) { exitCode = kit::RunDoor(door, kInfo, hello::RunWall); });
    EXPECT_EQ(exitCode, 0);

    // The last ten lines, not the first two, under the BBS's name.
    const std::string screen = s.ScreenText();
    EXPECT_NE(screen.find("The Wall at Quill BBS"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Someone: line 3"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Someone: line 12"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Someone: line 2\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Welcome, Ada Quill. You have 45 minutes left."), std::string::npos)
        << screen;

    const std::vector<std::string> after = hello::LastLines(s.ReadFile("wall.txt").value(), 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], visit.wallAfter);
    // The goodbye of the framework, with the door's name.
    EXPECT_NE(s.Sent().find("Hello Door"), std::string::npos);
    // The drop file went back with the minute the line earned.
    const int left = std::stoi(MinutesLeftWrittenBack(s));
    if (minutesOfNoLine < 0) minutesOfNoLine = left;
    EXPECT_EQ(left, minutesOfNoLine + visit.minutesGained);
  }
}

TEST(HelloDoor, AHangUpAtThePromptEndsTheVisitWithNothingWritten) {
  Session s;
  s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
  s.WriteFile("DOOR.SYS", DoorSysText());
  s.line.TypeAfter(2, "half a li");
  s.line.HangUpAt(s.clock.Time() + 4);
  s.Run([&](Door& door) { kit::RunDoor(door, kInfo, hello::RunWall); });
  // The prompt took the first keys; the framework's carrier-loss end followed.
  EXPECT_NE(s.Sent().find("half a li"), std::string::npos) << s.Sent();
  EXPECT_NE(s.ScreenText().find("Carrier lost"), std::string::npos) << s.ScreenText();
  EXPECT_FALSE(s.HasFile("wall.txt"));
}

TEST(HelloDoor, WallLinesLoseTheirLineEndsAndControlCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t count;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", 10, {}},
      {"no last line end", "a\nb", 10, {"a", "b"}},
      {"fewer than asked", "a\nb\nc\n", 2, {"b", "c"}},
      {"CR LF", "a\r\nb\r\n", 10, {"a", "b"}},
      {"escape sequence", "x\x1b[2Jy\n", 10, {"x[2Jy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hello::LastLines(c.text, c.count), c.lines);
  }
}

}  // namespace
}  // namespace tempora::test
