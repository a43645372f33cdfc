// The built door on a pseudo-terminal, as a BBS starts it: a DOOR.SYS
// session reaches the bank's menu prompt, the caller quits, and the drop file
// is written back. Runs the real binary (TEMPORA_BIN) with the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door_session.h"
#include "harness/pty_door.h"

namespace tempora::test {
namespace {

using Clock = std::chrono::steady_clock;

// A door directory with the display files, a DOOR.SYS for a caller with 45
// minutes whose BBS main directory is "." and the configuration naming it.
class DoorDirectory {
 public:
  DoorDirectory() {
    doorSys_ = DoorSysLines();
    doorSys_[32] = ".";
    doorSys_[33] = ".";
    WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir_.path(),
                     {"main.ans", "main.bbs", "payoff.ans", "payoff.bbs"}, doorSys_);
  }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string Read(const char* name) const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // DOOR.SYS as the door writes it back: the date with dashes and the
  // minutes left, 45, or 44 when the clock turned a minute during the run.
  bool WrittenBack(bool minuteTurned) const {
    std::vector<std::string> expected = doorSys_;
    expected[16] = "03-14-95";
    const std::string written = Read("DOOR.SYS");
    if (written == CrLfLines(expected)) return true;
    expected[18] = "44";
    return minuteTurned && written == CrLfLines(expected);
  }

 private:
  TempDir dir_;
  std::vector<std::string> doorSys_;
};

TEST(RealRunTest, DoorSysSessionReachesTheMenuAndWritesTheDropFileBack) {
  const std::string binary = RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  DoorDirectory dir;
  const long startMinute = WallClockMinute();
  const auto start = Clock::now();
  DoorOnPty door(dir.path(), binary, "door.cfg");
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();
  const double toPrompt = std::chrono::duration<double>(Clock::now() - start).count();
  RecordProperty("seconds_to_menu_prompt", std::to_string(toPrompt));
  // A minute that turned between the door's start and its prompt is used.
  EXPECT_TRUE(Contains(door.output(), "Time-Rem: 45") ||
              (WallClockMinute() != startMinute && Contains(door.output(), "Time-Rem: 44")))
      << door.output();
  ASSERT_TRUE(door.Write("q"));
  EXPECT_EQ(door.WaitExit(10), 0);
  EXPECT_TRUE(dir.WrittenBack(WallClockMinute() != startMinute)) << dir.Read("DOOR.SYS");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ARCHWY.ERR"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "tempora.dat"));
}

TEST(RealRunTest, CallerHangingUpAtTheMenuStillGetsTheDropFileWrittenBack) {
  const std::string binary = RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  DoorDirectory dir;
  const long startMinute = WallClockMinute();
  DoorOnPty door(dir.path(), binary, "door.cfg");
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();
  door.HangUp();
  EXPECT_EQ(door.WaitExit(10), 0);
  EXPECT_TRUE(dir.WrittenBack(WallClockMinute() != startMinute)) << dir.Read("DOOR.SYS");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ARCHWY.ERR")) << dir.Read("ARCHWY.ERR");
}

}  // namespace
}  // namespace tempora::test
