// The games' frames paced as a serial line carries them, on the manual
// clock: the time the door waits is the bytes of the frames at the pace of
// "/PACE=", the bytes themselves are those of an unpaced play, and a caller
// who hangs up in the middle is cut off at that moment with the play settled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/games/games.h"
#include "app/games/race.h"
#include "app/tempora.h"
#include "bank_test_support.h"
#include "door/output_pace.h"
#include "game_session.h"
#include "harness/session.h"

namespace tempora {
namespace {

using namespace gametest;

TEST(PaceOption, TheCommandLineNamesTheSpeed) {
  const struct {
    const char* commandLine;
    int bps;
    bool refused;
  } cases[] = {
      {"door.cfg", kDefaultPaceBps, false},
      {"door.cfg /PACE=0", 0, false},
      {"door.cfg /pace=2400", 2400, false},
      {"door.cfg LOCAL /Pace=300", 300, false},
      {"door.cfg /PACE=1000000", 1000000, false},
      {"door.cfg /PACE=1000001", kDefaultPaceBps, true},
      {"door.cfg /PACE=99999999999999999999", kDefaultPaceBps, true},
      {"door.cfg /PACE=", kDefaultPaceBps, true},
      {"door.cfg /PACE=-1", kDefaultPaceBps, true},
      {"door.cfg /PACE=96OO", kDefaultPaceBps, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const PaceOption pace = ParsePace(c.commandLine);
    EXPECT_EQ(pace.bps, c.bps);
    EXPECT_EQ(!pace.error.empty(), c.refused) << pace.error;
  }
  EXPECT_DOUBLE_EQ(PaceSeconds(960, 9600), 1.0);
  EXPECT_EQ(PaceSeconds(960, 0), 0.0);
}

TEST(PaceOption, ASpeedThatIsNoneStopsTheDoorBeforeTheSession) {
  test::Session s("door.cfg /PACE=fast");
  s.WriteFile("door.cfg", test::ConfigText("DOOR.SYS"));
  s.WriteFile("DOOR.SYS", test::DoorSysText());
  EXPECT_EQ(s.RunProgram(), kRefusedExit);
  EXPECT_NE(s.ScreenText().find("/PACE=fast: not a line speed"), std::string::npos)
      << s.ScreenText();
  EXPECT_TRUE(s.Sent().empty()) << "the caller's line was not even opened";
  EXPECT_EQ(s.ReadFile("DOOR.SYS"), test::DoorSysText());
  EXPECT_FALSE(s.HasFile("tempora.dat"));
}

// The echo of the car the caller chose: the last output before the race.
std::string CarEcho(char car) {
  return ESC "[21;47f" ESC "[1;37;40m" + std::string(1, car) + ESC "[0m";
}

struct PacedRace {
  std::string sent;       // everything since the menu
  std::size_t sends;      // writes to the line in the play
  std::size_t raceBytes;  // of it, the steps and the result
  double seconds;         // on the clock, from the echo of the car to the end
  int waits;              // the clock's waits in that time
};

// A race on car 3 for 5 minutes, which car 3 wins in 63 steps.
PacedRace RunRace(const std::string& commandLine) {
  GameSession s({.commandLine = commandLine});
  s.Type("5\r3");
  const double start = s.clock().Time();
  const int waitsBefore = s.clock().WaitCount();
  const std::size_t sendsBefore = s.SendCount();
  EXPECT_TRUE(s.Play(PlayRace, CarThreeWins()));
  const std::size_t echo = s.Sent().find(CarEcho('3'));
  EXPECT_NE(echo, std::string::npos);
  const std::size_t raceStart = echo + CarEcho('3').size();
  return {s.Sent(), s.SendCount() - sendsBefore, s.Sent().size() - raceStart,
          s.clock().Time() - start, s.clock().WaitCount() - waitsBefore};
}

TEST(PacedRace, TheWaitsAreTheRacesBytesAtThePace) {
  const PacedRace unpaced = RunRace("tempora.cfg /PACE=0");
  EXPECT_EQ(unpaced.seconds, 0.0);
  EXPECT_EQ(unpaced.waits, 0);

  const struct {
    const char* commandLine;
    int bps;
  } cases[] = {
      {"tempora.cfg", kDefaultPaceBps},
      {"tempora.cfg /pace=2400", 2400},
      {"tempora.cfg /PACE=115200", 115200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const PacedRace paced = RunRace(c.commandLine);
    // The same bytes in the same order: only the time between them changes.
    EXPECT_EQ(paced.sent, unpaced.sent);
    ASSERT_GT(paced.raceBytes, 63u * 20u);
    // Ten bits a byte: a start bit, eight data bits, a stop bit.
    EXPECT_NEAR(paced.seconds, paced.raceBytes * 10.0 / c.bps, 1e-6);
    // One wait a frame at most (63 steps and the result), plus the status
    // clock's 30-second marks: never a spin.
    EXPECT_LE(paced.waits, 64 + static_cast<int>(paced.seconds / 30) + 1);
  }
  // Unpaced, the 63 steps and the result leave in one write; paced, a step
  // is a write of its own (a frame is never split).
  const PacedRace paced = RunRace("tempora.cfg");
  EXPECT_GE(paced.sends, unpaced.sends + 63);
  EXPECT_LE(paced.sends, unpaced.sends + 64);
  EXPECT_LE(unpaced.sends, 12u) << "the prompts before the race, then the race in one";

  // The default pace makes a race of a few seconds, as on a 9600 line.
  const PacedRace byDefault = RunRace("tempora.cfg");
  EXPECT_GT(byDefault.seconds, 2.0);
  EXPECT_LT(byDefault.seconds, 20.0);
}

TEST(PacedRace, AHangUpInTheMiddleEndsTheRaceThenWithThePlaySettled) {
  GameSession s;  // the default pace
  s.Type("5\r1");
  const double hangUp = s.clock().Time() + 1.0;
  s.HangUpAt(hangUp);
  EXPECT_FALSE(s.Play(PlayRace, CarThreeWins()));
  // The wait woke at the hang-up, not at the end of its frame or the race.
  EXPECT_DOUBLE_EQ(s.clock().Time(), hangUp);
  const std::size_t echo = s.Sent().find(CarEcho('1'));
  ASSERT_NE(echo, std::string::npos);
  const std::size_t raceBytes = s.Sent().size() - echo - CarEcho('1').size();
  // What a second at 9600 carries, give or take the frame under way.
  EXPECT_GT(raceBytes, 900u);
  EXPECT_LT(raceBytes, 960u + 60u);
  EXPECT_EQ(s.Sent().find("The winner was"), std::string::npos);
  // Settled before the first step: the loss stands.
  EXPECT_EQ(s.Exchange().adjustmentTotal, 0);
  EXPECT_EQ(s.bank().ReportedAdjustment, -5);
}

// Where the slots' paced frames begin: the text that carries the first
// frame, from its position sequence on.
std::size_t FirstReelFrame(const std::string& sent) {
  const std::size_t frame = sent.find(ESC "[19;10H");
  if (frame == std::string::npos || frame < 2) return std::string::npos;
  const std::size_t colour = sent.rfind(ESC "[", frame - 1);
  return colour == std::string::npos || colour == 0 ? std::string::npos
                                                    : sent.rfind(ESC "[", colour - 1);
}
// Where the draw's begin: right after the echo of the guess.
std::size_t AfterTheGuess(const std::string& sent) {
  const std::string echo = "1234" ESC "[0m";
  const std::size_t at = sent.rfind(echo);
  return at == std::string::npos ? at : at + echo.size();
}

TEST(PacedRace, TheStatusClockKeepsItsMarksWhileARaceRuns) {
  // At 300 bits a second the race runs for a minute and more: the sysop's status rows
  // are redrawn at each 30-second mark meanwhile.
  GameSession s({.commandLine = "tempora.cfg /PACE=300"});
  s.Type("5\r3");
  const std::string before = s.ScreenText(24, 25);
  const double start = s.clock().Time();
  ASSERT_TRUE(s.Play(PlayRace, CarThreeWins()));
  ASSERT_GT(s.clock().Time() - start, 60.0);
  EXPECT_NE(s.ScreenText(24, 25), before);
}

TEST(PacedGames, TheReelsAndTheDrawArePacedToo) {
  const struct {
    const char* name;
    void (*play)(Bank&);
    const char* typed;
    std::vector<double> chance;
    std::size_t (*pacedFrom)(const std::string& sent);
  } cases[] = {
      {"slots",
       PlaySlots,
       "5\r",
       {Symbol(Cherry), Symbol(Cherry), Symbol(Orange), Symbol(Plum), Symbol(Bar)},
       FirstReelFrame},
      {"numbers",
       PlayNumbers,
       "2\r1234\r",
       {Digit(1), Digit(9), Digit(3), Digit(4)},
       AfterTheGuess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameSession unpaced({.commandLine = "tempora.cfg /PACE=0"});
    unpaced.Type(c.typed);
    double start = unpaced.clock().Time();
    ASSERT_TRUE(unpaced.Play(c.play, c.chance));
    EXPECT_EQ(unpaced.clock().Time() - start, 0.0);

    GameSession paced({.commandLine = "tempora.cfg /PACE=1200"});
    paced.Type(c.typed);
    start = paced.clock().Time();
    ASSERT_TRUE(paced.Play(c.play, c.chance));
    EXPECT_EQ(paced.Sent(), unpaced.Sent());
    const std::size_t from = c.pacedFrom(paced.Sent());
    ASSERT_NE(from, std::string::npos);
    const std::size_t pacedBytes = paced.Sent().size() - from;
    EXPECT_GT(pacedBytes, 60u);
    EXPECT_NEAR(paced.clock().Time() - start, pacedBytes * 10.0 / 1200, 1e-6);
  }
}

// A slot play unpaced: its frames (some 40 reel frames of 44 bytes) leave in
// one write after the slot machine's picture, the same bytes as the paced
// play's frame-a-write.
TEST(PacedGames, UnpacedReelsLeaveInOneWrite) {
  const std::vector<double> chance{Symbol(Cherry), Symbol(Cherry), Symbol(Orange), Symbol(Plum),
                                   Symbol(Bar)};
  GameSession unpaced({.commandLine = "tempora.cfg /PACE=0"});
  unpaced.Type("5\r");
  std::size_t before = unpaced.SendCount();
  ASSERT_TRUE(unpaced.Play(PlaySlots, chance));
  const std::size_t unpacedSends = unpaced.SendCount() - before;

  GameSession paced({.commandLine = "tempora.cfg"});
  paced.Type("5\r");
  before = paced.SendCount();
  ASSERT_TRUE(paced.Play(PlaySlots, chance));
  const std::size_t pacedSends = paced.SendCount() - before;
  EXPECT_EQ(paced.Sent(), unpaced.Sent());
  EXPECT_GE(pacedSends, unpacedSends + 30) << "a paced frame is a write of its own";
  EXPECT_LE(unpacedSends, 12u) << "the prompt, the picture, then the reels in one";
}

}  // namespace
}  // namespace tempora
