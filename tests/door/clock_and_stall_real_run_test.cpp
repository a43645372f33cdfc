// The built door under a clock that jumps and a caller who stops reading,
// with libfaketime in front of the real clock (skipped where it is not
// installed):
// - daylight-saving changes (TZ=America/New_York, autumn and spring) and
//   steps of the wall clock (back 65 s, forward an hour) while the caller is
//   on: the journal shows the wall clock's time, the drop file the minutes
//   really spent, measured on the monotonic clock (left unfaked);
// - a caller on a socket who stops reading, and one on a serial line who
//   sent XOFF: the door ends by itself once the caller has accepted nothing
//   for the inactivity limit, and writes the drop file back. The fake clock
//   runs 100 times as fast here, monotonic clock and waits included, so the
//   300 seconds pass in 3 (the field's own 180 s would end it after 1.8).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

#include "dropfile/test_support.h"
#include "harness/fake_clock.h"
#include "harness/file_bytes.h"
#include "harness/pty_door.h"
#include "harness/session.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kSpeedUp = 100;
constexpr double kInactivityLimit = 300;

// A DOOR.SYS node for a caller with 45 minutes whose BBS main directory is
// the node's own.
class Node {
 public:
  Node() {
    std::vector<std::string> doorSys = DoorSysLines();
    doorSys[32] = dir_.path().string();
    WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir_.path(),
                     {"main.ans", "main.bbs", "payoff.ans", "payoff.bbs"}, doorSys);
    doorSysBefore_ = test::ReadAll(dir_.path() / "DOOR.SYS");
  }
  const fs::path& path() const { return dir_.path(); }
  std::string Read(const char* name) const { return test::ReadAll(dir_.path() / name); }
  bool DropFileWrittenBack() const { return Read("DOOR.SYS") != doorSysBefore_; }

 private:
  TempDir dir_;
  std::string doorSysBefore_;
};

time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

// The wall clock the door sees: real time plus an offset in a file that
// libfaketime reads on every look, so the test can step it.
class FakeWallClock {
 public:
  FakeWallClock(const fs::path& file, time_t startsAt) : file_(file) {
    offset_ = static_cast<double>(startsAt) - RealNow();
    Write();
  }
  void Step(double seconds) {
    offset_ += seconds;
    Write();
  }
  // The time the door's wall clock shows now.
  double Now() const { return RealNow() + offset_; }
  std::vector<std::string> Environment(const std::string& library) const {
    return {"LD_PRELOAD=" + library, "FAKETIME_TIMESTAMP_FILE=" + file_.string(),
            "FAKETIME_NO_CACHE=1",   "FAKETIME_DONT_FAKE_MONOTONIC=1",
            "TZ=America/New_York",   AsanOptionsBehindFakeTime()};
  }

 private:
  static double RealNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
  void Write() const {
    std::ofstream(file_) << std::showpos << std::fixed << std::setprecision(3) << offset_ << "\n";
  }
  fs::path file_;
  double offset_ = 0;
};

struct WallStep {
  const char* name;
  time_t start;
  double step;               // at the menu, seconds
  const char* journalClock;  // the deposit's time of day, as the journal shows it
};

class WallClockSteps : public ::testing::TestWithParam<WallStep> {};

TEST_P(WallClockSteps, TheDoorMeasuresTheMinutesSpentAndShowsTheWallClock) {
  const std::string library = FakeTimeLibrary();
  const std::string binary = DynamicDoorBinary();
  if (library.empty() || binary.empty()) GTEST_SKIP() << "no libfaketime or no dynamic door";
  const WallStep& c = GetParam();
  Node node;
  FakeWallClock wall(node.path() / "faketime", c.start);
  DoorOnPty door(node.path(), binary, "door.cfg", wall.Environment(library));
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();
  wall.Step(c.step);
  if (c.step == 0) {
    // The daylight-saving change comes two seconds after the start, time
    // enough for the menu even on a loaded machine; from the menu the clock
    // is moved on to just before it, and the caller is on while it passes.
    const double change = static_cast<double>(c.start) + 2;
    const double before = change - 0.3;
    if (wall.Now() < before) wall.Step(before - wall.Now());
    door.ReadUntil("never sent", 0, change + 0.3 - wall.Now());
  }
  ASSERT_TRUE(door.Write("D1\r"));
  ASSERT_TRUE(door.ReadUntil("Your current Balance is 1 minutes.", 0, 10)) << door.output();
  ASSERT_TRUE(door.Write(" Q"));
  EXPECT_EQ(door.WaitExit(10), 0);
  const std::string journal = node.Read("tempora.log");
  EXPECT_NE(journal.find(c.journalClock), std::string::npos) << journal;
  // Seconds in the door: the minutes left are 45, or 44 when a minute
  // turned meanwhile; never the 0 a day's worth of "time spent" gives.
  const std::string left = tempora::testing::LineAt(node.Read("DOOR.SYS"), 19);
  EXPECT_TRUE(left == "45" || left == "44") << left;
  EXPECT_FALSE(fs::exists(node.path() / "ARCHWY.ERR")) << node.Read("ARCHWY.ERR");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WallClockSteps,
    ::testing::Values(
        // 01:59:58 EDT; two seconds later it is 01:00:00 EST.
        WallStep{"autumn", Utc(2026, 11, 1, 5, 59, 58), 0, " 01:00:0"},
        // 01:59:58 EST; two seconds later it is 03:00:00 EDT.
        WallStep{"spring", Utc(2026, 3, 8, 6, 59, 58), 0, " 03:00:0"},
        // 12:00:30 EDT.
        WallStep{"set_back_65_seconds", Utc(2026, 6, 15, 16, 0, 30), -65, " 11:59:"},
        WallStep{"set_forward_an_hour", Utc(2026, 6, 15, 16, 0, 30), 3600, " 13:00:"}),
    [](const ::testing::TestParamInfo<WallStep>& info) { return std::string(info.param.name); });

// Waits for `pid` for up to `seconds`; its wait status, or -1.
int WaitFor(pid_t pid, double seconds) {
  const auto end = Steady::now() + std::chrono::duration<double>(seconds);
  while (Steady::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    ::usleep(20000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

double RealSeconds(double fakeSeconds) { return fakeSeconds / kSpeedUp; }

TEST(CallerWhoStopsReading, OnASocketTheDoorEndsAfterTheInactivityLimit) {
  const std::string library = FakeTimeLibrary();
  const std::string binary = DynamicDoorBinary();
  if (library.empty() || binary.empty()) GTEST_SKIP() << "no libfaketime or no dynamic door";
  Node node;
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // A small send buffer, so that the first screen fills it.
  const int small = 4096;
  ::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::vector<std::string> environment = FastClockEnvironment(library, kSpeedUp);
  const auto start = Steady::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(sv[0], 3);
    ::close(sv[1]);
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    if (::chdir(node.path().c_str()) != 0) ::_exit(126);
    ::execl(binary.c_str(), binary.c_str(), "door.cfg", "/SOCKET=3", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(sv[0]);
  // The caller never reads a byte, but types keys whose answers fill the
  // socket's buffers; the door's own time-outs would end it after 180 s at
  // the menu's field, held in a write only the send time-out can.
  std::string keys;
  for (int i = 0; i < 100; ++i) keys += "B ";
  ASSERT_EQ(::write(sv[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  const int status = WaitFor(pid, RealSeconds(kInactivityLimit) + 15);
  const double took = std::chrono::duration<double>(Steady::now() - start).count();
  ::close(sv[1]);
  ASSERT_NE(status, -1) << "the door still runs";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GE(took, RealSeconds(kInactivityLimit * 0.9));
  EXPECT_TRUE(node.DropFileWrittenBack());
  EXPECT_FALSE(fs::exists(node.path() / "ARCHWY.ERR"));
}

TEST(CallerWhoStopsReading, XoffOnASerialLineEndsTheDoorAfterTheInactivityLimit) {
  const std::string library = FakeTimeLibrary();
  const std::string binary = DynamicDoorBinary();
  if (library.empty() || binary.empty()) GTEST_SKIP() << "no libfaketime or no dynamic door";
  Node node;
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string device = ptsname(master);
  DoorOnPty door(node.path(), binary, "door.cfg /DEVICE=" + device,
                 FastClockEnvironment(library, kSpeedUp));
  // The caller's side of the serial line: read up to the menu prompt, then
  // XOFF, then keys whose answers fill the line's buffer.
  std::string seen;
  const auto until = Steady::now() + std::chrono::seconds(10);
  while (seen.find("-----Enter Option: ") == std::string::npos && Steady::now() < until) {
    char buffer[4096];
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) seen.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ASSERT_NE(seen.find("-----Enter Option: "), std::string::npos) << seen;
  const auto held = Steady::now();
  ASSERT_EQ(::write(master, "\x13", 1), 1);
  std::string keys;
  for (int i = 0; i < 100; ++i) keys += "B ";
  ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  // The door's own time-outs would end it after 180 s at the menu's field;
  // held in a write, only the send time-out can.
  const int code = door.WaitExit(RealSeconds(kInactivityLimit) + 15);
  const double took = std::chrono::duration<double>(Steady::now() - held).count();
  ::close(master);
  ::close(slave);
  ASSERT_EQ(code, 0) << "the door still runs, or died";
  EXPECT_GE(took, RealSeconds(kInactivityLimit * 0.9)) << "ended before the output stalled";
  EXPECT_TRUE(node.DropFileWrittenBack());
  EXPECT_FALSE(fs::exists(node.path() / "ARCHWY.ERR"));
}

}  // namespace
}  // namespace tempora::test
