// The caller's terminal as BBSes leave it: a pty made by forkpty, and one
// made by socat's "pty,setsid,ctty" (cooked, and the door's controlling
// terminal), both in cooked modes when the door starts. The door keeps its
// raw modes through the port refreshes of an idle prompt (idle 50-55 and
// 110-115 s), so a caller's Ctrl-C during them and after them is no signal
// and is not echoed, and CR LF is one Enter.
//
// These wait two minutes of real time each: they run only when
// TEMPORA_LONG_TESTS is set (ctest -R TtyRefresh with it in the
// environment).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "door_session.h"
#include "harness/pty_door.h"
#include "harness/session.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrompt = "-----Enter Option: ";

bool LongTestsWanted() {
  const char* wanted = std::getenv("TEMPORA_LONG_TESTS");
  return wanted != nullptr && *wanted != '\0';
}

// A node for a plain (non-ANSI) caller, whose race is a framework prompt:
// the prompt where the watchdogs and the port refresh run.
void WritePlainCallerNode(const fs::path& dir) {
  std::vector<std::string> doorSys = DoorSysLines();
  doorSys[19] = "NG";
  doorSys[32] = ".";
  doorSys[38] = "N";
  WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir, {"main.ans", "main.bbs"}, doorSys);
}

void IdlePastBothRefreshesThenCtrlCAndEnter(DoorOnPty& door) {
  ASSERT_TRUE(door.ReadUntil(kPrompt, 0, 20)) << door.output();
  ASSERT_TRUE(door.Write("R"));
  ASSERT_TRUE(door.ReadUntil("Press <ENTER> to Continue", 0, 10)) << door.output();
  const std::size_t from = door.output().size();
  const auto idleSince = std::chrono::steady_clock::now();
  // A Ctrl-C in the middle of each refresh window (the line is closed and
  // reopened there again and again), reading what comes meanwhile: nothing
  // should, neither an echo nor the door's end.
  for (const int second : {53, 113}) {
    const auto at = idleSince + std::chrono::seconds(second);
    const double wait =
        std::chrono::duration<double>(at - std::chrono::steady_clock::now()).count();
    EXPECT_FALSE(door.ReadUntil("\x03", from, wait));
    ASSERT_TRUE(door.Write("\x03")) << "at idle " << second;
  }
  EXPECT_FALSE(door.ReadUntil("\x03", from, 12));  // past the second window
  ASSERT_TRUE(door.Write("\x03"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(door.Write("\r\n"));
  ASSERT_TRUE(door.ReadUntil("Press <ANY> key to continue", from, 10))
      << door.output().substr(from);
  // One Enter: the bank's pause still waits for its key.
  EXPECT_FALSE(door.ReadUntil(kPrompt, from, 1.0)) << door.output().substr(from);
  const std::string seen = door.output().substr(from);
  EXPECT_EQ(seen.find("^C"), std::string::npos) << seen;
  EXPECT_EQ(seen.find('\x03'), std::string::npos) << seen;
  ASSERT_TRUE(door.Write(" "));
  ASSERT_TRUE(door.ReadUntil(kPrompt, from, 10)) << door.output().substr(from);
  ASSERT_TRUE(door.Write("q"));
  EXPECT_EQ(door.WaitExit(10), 0) << door.output().substr(from);
}

TEST(TtyRefreshRealRun, OnAForkptyPty) {
  if (!LongTestsWanted()) GTEST_SKIP() << "set TEMPORA_LONG_TESTS to run (two minutes)";
  const std::string binary = RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  TempDir dir;
  WritePlainCallerNode(dir.path());
  DoorOnPty door(dir.path(), binary, "door.cfg");
  IdlePastBothRefreshesThenCtrlCAndEnter(door);
}

TEST(TtyRefreshRealRun, OnASocatPtyThatIsItsControllingTerminal) {
  if (!LongTestsWanted()) GTEST_SKIP() << "set TEMPORA_LONG_TESTS to run (two minutes)";
  const std::string binary = RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  if (!fs::exists("/usr/bin/socat")) GTEST_SKIP() << "no socat";
  TempDir dir;
  WritePlainCallerNode(dir.path());
  // socat's own side raw, so only the door's pty is cooked.
  DoorOnPty door(dir.path(), "/usr/bin/socat",
                 {"STDIO,raw,echo=0", "EXEC:" + binary + " door.cfg,pty,setsid,ctty"});
  IdlePastBothRefreshesThenCtrlCAndEnter(door);
}

}  // namespace
}  // namespace tempora::test
