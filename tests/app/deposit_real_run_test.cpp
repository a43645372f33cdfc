// The built door on a pseudo-terminal: a caller whose terminal sends a whole
// answer in one write ("D", then the amount and Enter) gets it handled at
// once, every key read while the next is already waiting, not after a wait
// per key.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/pty_door.h"
#include "harness/session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

TEST(DepositRealRun, OptionAndAmountInOneWriteAreAcceptedPromptly) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  test::TempDir dir;
  std::vector<std::string> doorSys = test::DoorSysLines();
  doorSys[32] = ".";  // the exchange file goes to ./nwork
  test::WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans", "main.bbs"}, doorSys);

  const long startMinute = test::WallClockMinute();
  test::DoorOnPty door(dir.path(), binary, "door.cfg");
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();

  const std::size_t from = door.output().size();
  const auto typed = SteadyClock::now();
  ASSERT_TRUE(door.Write("D10\r"));
  ASSERT_TRUE(door.ReadUntil("Your current Balance is 10 minutes.", from, 10))
      << door.output().substr(from);
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - typed).count();
  RecordProperty("seconds_to_balance", std::to_string(seconds));
  EXPECT_LT(seconds, 2.0) << "the keys after the first waited for something";

  ASSERT_TRUE(door.ReadUntil("Press <ANY> key", from, 10));
  // 45 minutes less the 10 deposited, and less 1 more when the clock turned a
  // minute since the door started.
  const bool minuteTurned = test::WallClockMinute() != startMinute;
  EXPECT_TRUE(door.output().find("You have 35 minutes remaining today.", from) !=
                  std::string::npos ||
              (minuteTurned && door.output().find("You have 34 minutes remaining today.", from) !=
                                   std::string::npos))
      << door.output().substr(from);
  ASSERT_TRUE(door.Write(" q"));
  EXPECT_EQ(door.WaitExit(10), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "ARCHWY.ERR"));
}

}  // namespace
}  // namespace tempora
