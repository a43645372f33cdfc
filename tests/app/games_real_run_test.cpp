// The built door on a pseudo-terminal, played as a caller plays it: a spin
// of the slot machine and a car race with the real clock-seeded chance. The
// caller's screen is rebuilt from the bytes received; what it shows (the
// reels, the winning car) must agree with the result text and with the
// exchange file the door left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/exchange_file.h"
#include "app/games/race.h"
#include "app/games/slots.h"
#include "harness/pty_door.h"
#include "harness/session.h"
#include "machine/console.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
std::string Row(const std::string& received, int row) {
  Console caller;
  caller.Write(received);
  std::string text = caller.Cells().text_dump(row, row);
  text.pop_back();
  return text;
}

int Symbol(std::string_view face) {
  for (int symbol = 1; symbol <= kSymbols; ++symbol) {
    if (SlotSymbolText(symbol).ends_with(face)) return symbol;
  }
  return 0;
}

// The minutes a result text says the caller won (positive) or lost.
int ResultMinutes(const std::string& row, int wager, int multipleOnWin) {
  std::smatch m;
  if (std::regex_search(row, m, std::regex("You have WON +([0-9]+) minutes"))) {
    EXPECT_EQ(std::stoi(m[1]) % wager, 0);
    if (multipleOnWin != 0) {
      EXPECT_EQ(std::stoi(m[1]), multipleOnWin * wager);
    }
    return std::stoi(m[1]) - wager;
  }
  EXPECT_NE(row.find("Sorry, you have lost your"), std::string::npos) << row;
  return -wager;
}

TEST(GamesRealRun, SpinAndRaceAgreeWithTheScreenAndTheExchangeFile) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  test::TempDir dir;
  std::vector<std::string> doorSys = test::DoorSysLines();
  doorSys[32] = ".";  // the exchange file goes to ./nwork
  test::WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans", "main.bbs", "slotmach.ans"},
                         doorSys);

  // Unpaced: the pacing has a run of its own below.
  test::DoorOnPty door(dir.path(), binary, std::vector<std::string>{"door.cfg", "/PACE=0"});
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();

  // A spin for 5 minutes.
  std::size_t from = door.output().size();
  for (char key : std::string("S5\r")) ASSERT_TRUE(door.Key(key));
  ASSERT_TRUE(door.ReadUntil("Press <ANY> key", from, 10));
  const std::string afterSpin = door.output();
  const std::string reels = Row(afterSpin, kReelRow);
  Reels shown{};
  for (int reel = 1; reel <= kReels; ++reel) {
    shown[reel - 1] = Symbol(reels.substr(ReelCol(reel) - 1, 7));
    ASSERT_NE(shown[reel - 1], 0) << "reel " << reel << " in: " << reels;
  }
  const int best = SlotPayout(shown);
  const int spin = ResultMinutes(Row(afterSpin, 22), 5, best);
  EXPECT_EQ(spin, SlotAdjustment(5, best)) << reels;

  // A race for 5 minutes on car 3.
  from = door.output().size();
  for (char key : std::string(" R5\r3")) ASSERT_TRUE(door.Key(key));
  ASSERT_TRUE(door.ReadUntil("Press <ANY> key", from, 20));
  const std::string afterRace = door.output();
  std::smatch m;
  const std::string result = Row(afterRace, 21);
  ASSERT_TRUE(std::regex_search(result, m, std::regex("The winner was Car # ([1-5])"))) << result;
  const int winner = std::stoi(m[1]);
  for (int car = 1; car <= kRaceCars; ++car) {
    SCOPED_TRACE(car);
    const std::string track = Row(afterRace, CarRow(car));
    const std::size_t body = track.find("O" + std::to_string(car) + "=o");
    ASSERT_NE(body, std::string::npos) << track;
    // The car's blank stands at its position, the body just after it.
    const int position = static_cast<int>(body);
    if (car == winner) {
      EXPECT_EQ(position, kRaceFinish);
    } else {
      EXPECT_LT(position, kRaceFinish);
      // A car one short of the finish covers the blank before the bar.
      EXPECT_EQ(track.substr(kFinishLineCol), "|");
    }
  }
  const int race = ResultMinutes(result, 5, winner == 3 ? kRaceWinMultiple : 0);
  EXPECT_EQ(race, RaceAdjustment(5, 3, winner));

  ASSERT_TRUE(door.Key(' '));
  ASSERT_TRUE(door.Key('q'));
  EXPECT_EQ(door.WaitExit(10), 0);

  std::ifstream in(dir.path() / "nwork/doors.tmp", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(bytes.size(), kExchangeRecordSize);
  ExchangeRecordBytes raw{};
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = std::byte(bytes[i]);
  EXPECT_EQ(DecodeExchangeRecord(raw).adjustmentTotal, spin + race);
  EXPECT_FALSE(fs::exists(dir.path() / "ARCHWY.ERR"));
}

// Seconds of CPU the process has used (user and system), from /proc.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis: state is field 3,
  // utime 14 and stime 15.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A race at 57600 bits a second on the real clock: it lasts as long as its
// bytes take at that speed, and the door sleeps between the frames.
TEST(GamesRealRun, APacedRaceTakesItsBytesAtThePaceAndSleepsBetweenFrames) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  if (!fs::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc";
  test::TempDir dir;
  std::vector<std::string> doorSys = test::DoorSysLines();
  doorSys[32] = ".";
  test::WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans"}, doorSys);
  constexpr int kBps = 57600;
  test::DoorOnPty door(dir.path(), binary,
                       std::vector<std::string>{"door.cfg", "/PACE=" + std::to_string(kBps)});
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();
  for (char key : std::string("R5\r")) ASSERT_TRUE(door.Key(key));
  ASSERT_TRUE(door.ReadUntil("which car(1-5)? ", 0, 10)) << door.output();

  const std::size_t from = door.output().size();
  const double cpuBefore = CpuSeconds(door.pid());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(door.Key('3'));
  ASSERT_TRUE(door.ReadUntil("Press <ANY> key", from, 20));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds(door.pid()) - cpuBefore;

  // The race's bytes: from the echo of the car to the pause, less the few of
  // the echo and of the pause's own start.
  const std::size_t bytes = door.output().size() - from;
  const double atThePace = static_cast<double>(bytes) * 10.0 / kBps;
  EXPECT_GT(atThePace, 0.5) << bytes;
  EXPECT_GT(seconds, 0.9 * atThePace) << bytes << " bytes";
  EXPECT_LT(seconds, atThePace + 2.0) << bytes << " bytes";
  // Sleeping, not spinning: a small part of the race's time on the CPU.
  EXPECT_LT(cpu, 0.25 * seconds) << cpu << " s of CPU in " << seconds << " s";

  ASSERT_TRUE(door.Key(' '));
  ASSERT_TRUE(door.Key('q'));
  EXPECT_EQ(door.WaitExit(10), 0);
}

}  // namespace
}  // namespace tempora
