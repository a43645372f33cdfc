// The built door on a pseudo-terminal, played as a caller plays it: a spin
// of the slot machine and a car race with the real clock-seeded chance. The
// caller's screen is rebuilt from the bytes received; what it shows (the
// reels, the winning car) must agree with the result text and with the
// exchange file the door left.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "app/exchange_file.h"
#include "app/games/race.h"
#include "app/games/slots.h"
#include "harness/session.h"
#include "machine/console.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

class DoorOnPty {
 public:
  DoorOnPty(const fs::path& dir, const std::string& binary, const std::string& config) {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execl(binary.c_str(), binary.c_str(), config.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~DoorOnPty() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool started() const { return pid_ > 0; }

  // Reads until `text` has arrived after `from`, or `seconds` have passed.
  bool ReadUntil(std::string_view text, std::size_t from, double seconds) {
    const auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text, from) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
    return true;
  }
  // Types one key and waits for its echo to finish arriving, as a person
  // types: one key at a time.
  void Key(char key) {
    ASSERT_EQ(::write(master_, &key, 1), 1);
    const std::size_t before = output_.size();
    const auto end = SteadyClock::now() + std::chrono::seconds(5);
    while (output_.size() == before && SteadyClock::now() < end) ReadSome(50);
    while (ReadSome(150) && Grew()) {
    }
  }
  int WaitExit(double seconds) {
    const auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (SteadyClock::now() < end) {
      ReadSome(50);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  const std::string& output() const { return output_; }

 private:
  bool Grew() {
    const bool grew = output_.size() != lastSize_;
    lastSize_ = output_.size();
    return grew;
  }
  bool ReadSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::size_t lastSize_ = 0;
  std::string output_;
};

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
  const char* binary = std::getenv("TEMPORA_BIN");
  if (binary == nullptr) GTEST_SKIP() << "TEMPORA_BIN is not set";
  test::TempDir dir;
  for (const char* name : {"main.ans", "main.bbs", "slotmach.ans"}) {
    fs::copy_file(fs::path(TEMPORA_SOURCE_DIR) / "data" / name, dir.path() / name);
  }
  fs::create_directory(dir.path() / "nwork");
  std::vector<std::string> doorSys = test::DoorSysLines();
  doorSys[32] = ".";  // the exchange file goes to ./nwork
  std::ofstream(dir.path() / "DOOR.SYS", std::ios::binary) << test::CrLfLines(doorSys);
  std::ofstream(dir.path() / "door.cfg", std::ios::binary) << test::ConfigText("DOOR.SYS");

  DoorOnPty door(dir.path(), binary, "door.cfg");
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();

  // A spin for 5 minutes.
  std::size_t from = door.output().size();
  for (char key : std::string("S5\r")) door.Key(key);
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
  for (char key : std::string(" R5\r3")) door.Key(key);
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

  door.Key(' ');
  door.Key('q');
  EXPECT_EQ(door.WaitExit(10), 0);

  std::ifstream in(dir.path() / "nwork/doors.tmp", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(bytes.size(), kExchangeRecordSize);
  ExchangeRecordBytes raw{};
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = std::byte(bytes[i]);
  EXPECT_EQ(DecodeExchangeRecord(raw).adjustmentTotal, spin + race);
  EXPECT_FALSE(fs::exists(dir.path() / "ARCHWY.ERR"));
}

}  // namespace
}  // namespace tempora
