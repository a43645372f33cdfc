// The built door on a pseudo-terminal, ended by each of the signals Linux
// BBSes hang up with (SIGHUP, SIGTERM, SIGINT, SIGQUIT) in each phase of a
// session: a prompt, a deposit's two writes, a game's animation held up by a
// caller who reads nothing, the sysop's chat and shell, the write-back. Every
// end must be a hang-up's: exit status 0 within 5 seconds, the drop file
// written back whole, the account file whole, and the exchange total equal to
// the change the account shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness/blocked_lock.h"
#include "harness/file_bytes.h"
#include "harness/pty_door.h"
#include "harness/session.h"
#include "machine/files.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kPrompt = "-----Enter Option: ";

std::int16_t Int16At(const std::string& bytes, std::size_t offset) {
  if (bytes.size() < offset + 2) return 0;
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                   static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGHUP:
      return "SIGHUP";
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    default:
      return "SIGQUIT";
  }
}

// A node: the door directory of a DOOR.SYS caller, and the sysop's terminal
// when asked for.
class Node {
 public:
  explicit Node(bool plainCaller = false) {
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[32] = ".";  // the exchange file goes to ./nwork
    if (plainCaller) {
      doorSys[19] = "NG";
      doorSys[38] = "N";
    }
    test::WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir_.path(), {"main.ans", "main.bbs"}, doorSys);
  }
  ~Node() {
    if (consoleMaster_ >= 0) ::shutdown(consoleMaster_, SHUT_RDWR);
    if (reader_.joinable()) {
      stop_ = true;
      reader_.join();
    }
    if (consoleMaster_ >= 0) ::close(consoleMaster_);
    if (consoleSlave_ >= 0) ::close(consoleSlave_);
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const fs::path& path() const { return dir_.path(); }

  // "/CONSOLE=" naming a fresh pty whose master side is the sysop's
  // keyboard; what the door draws there is read and dropped, so that the
  // view never waits on a full pty.
  std::string ConsoleOption() {
    char name[256] = {};
    winsize size{25, 80, 0, 0};
    if (::openpty(&consoleMaster_, &consoleSlave_, name, nullptr, &size) != 0) return {};
    ::setenv("TERM", "xterm", 1);  // the door's view needs a terminal type
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd p{consoleMaster_, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::read(consoleMaster_, buffer, sizeof buffer) <= 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
    });
    return std::string("/CONSOLE=") + name;
  }
  void SysopTypes(std::string_view bytes) const {
    [[maybe_unused]] const ssize_t n = ::write(consoleMaster_, bytes.data(), bytes.size());
  }

  // The files after the door has gone, as the test expects a hang-up's end
  // to leave them; `bankedOrNone` is the deposit that may have been booked.
  void ExpectLeftWhole(int bankedOrNone) const {
    const std::string doorSys = test::ReadAll(path() / "DOOR.SYS");
    const std::vector<std::string> lines = SplitLines(doorSys);
    // The writer's own form: up to line 33 (the main directory) here.
    ASSERT_EQ(lines.size(), 33u) << doorSys;
    EXPECT_EQ(lines[16], "03-14-95") << "the drop file was not written back";
    const std::string accounts = test::ReadAll(path() / "tempora.dat");
    EXPECT_EQ(accounts.size() % 56, 0u);
    const int balance = Int16At(accounts, 40);
    const int total = Int16At(test::ReadAll(path() / "nwork" / "doors.tmp"), 0);
    EXPECT_TRUE(balance == 0 || balance == bankedOrNone) << balance;
    EXPECT_EQ(total, -balance) << "the exchange total does not match the account";
    EXPECT_FALSE(fs::exists(path() / "ARCHWY.ERR")) << test::ReadAll(path() / "ARCHWY.ERR");
  }

 private:
  static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = text.find("\r\n", from);
      if (end == std::string::npos) break;
      lines.push_back(text.substr(from, end - from));
      from = end + 2;
    }
    return lines;
  }

  test::TempDir dir_;
  int consoleMaster_ = -1;
  int consoleSlave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// Sends `sig` (and `second`, when given, right after it) and checks that the
// door is gone with status 0 within 5 seconds.
void HangUpWith(test::DoorOnPty& door, int sig, int second = 0) {
  const auto sent = SteadyClock::now();
  ASSERT_EQ(::kill(door.pid(), sig), 0);
  if (second != 0) ::kill(door.pid(), second);
  EXPECT_EQ(door.WaitExit(5), 0) << door.output();
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - sent).count();
  EXPECT_LT(seconds, 5.0);
  ::testing::Test::RecordProperty(std::string("seconds_to_exit_") + SignalName(sig),
                                  std::to_string(seconds));
}

TEST(HangUpSignalsRealRun, EverySignalAtThePrompt) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(SignalName(sig));
    Node node;
    test::DoorOnPty door(node.path(), binary, "door.cfg");
    ASSERT_TRUE(door.ReadUntil(kPrompt, 0, 10)) << door.output();
    HangUpWith(door, sig);
    node.ExpectLeftWhole(0);
  }
}

TEST(HangUpSignalsRealRun, AsTheSessionStartsAndDuringADepositsWrites) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  {
    SCOPED_TRACE("first output");
    Node node;
    test::DoorOnPty door(node.path(), binary, "door.cfg");
    ASSERT_TRUE(door.ReadUntil("\x1b[", 0, 10)) << door.output();
    HangUpWith(door, SIGTERM);
    node.ExpectLeftWhole(0);
  }
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(std::string("deposit, ") + SignalName(sig));
    Node node;
    test::DoorOnPty door(node.path(), binary, "door.cfg");
    ASSERT_TRUE(door.ReadUntil(kPrompt, 0, 10)) << door.output();
    ASSERT_TRUE(door.Write("D10\r"));
    HangUpWith(door, sig);
    node.ExpectLeftWhole(10);
  }
}

// The deposit waits in the kernel for the caller's record, which another
// process holds (a stopped door): a hang-up signal or the caller's hang-up
// ends the wait and the session at once, the files as they were.
TEST(HangUpSignalsRealRun, WhileADepositWaitsForALockAnotherProcessHolds) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  for (int sig : {SIGHUP, SIGTERM, 0}) {
    SCOPED_TRACE(sig == 0 ? "the caller hangs up" : SignalName(sig));
    Node node;
    test::DoorOnPty door(node.path(), binary, "door.cfg");
    ASSERT_TRUE(door.ReadUntil(kPrompt, 0, 10)) << door.output();
    const fs::path accounts = node.path() / "tempora.dat";
    UniqueFd other = OpenFile(accounts.string(), O_RDWR);
    RangeLock held(other.get(), LockKind::Exclusive, 0, 56);
    ASSERT_TRUE(door.Write("D10\r"));
    ASSERT_TRUE(test::AwaitBlockedLock(accounts)) << "the deposit did not wait for the record";
    if (sig != 0) {
      HangUpWith(door, sig);
    } else {
      const auto sent = SteadyClock::now();
      door.HangUp();
      EXPECT_EQ(door.WaitExit(5), 0);
      EXPECT_LT(std::chrono::duration<double>(SteadyClock::now() - sent).count(), 5.0);
    }
    node.ExpectLeftWhole(0);
  }
}

TEST(HangUpSignalsRealRun, DuringAnAnimationTheCallerDoesNotRead) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  for (int sig : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(SignalName(sig));
    Node node;
    test::DoorOnPty door(node.path(), binary, "door.cfg");
    ASSERT_TRUE(door.ReadUntil(kPrompt, 0, 10)) << door.output();
    ASSERT_TRUE(door.Write("R5\r"));
    ASSERT_TRUE(door.ReadUntil("which car(1-5)? ", 0, 10)) << door.output();
    // The race runs while nobody reads: its writes fill the pty and wait.
    ASSERT_TRUE(door.Write("3"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    HangUpWith(door, sig);
    // A race settles before its first frame: the total is the race's result
    // or nothing, and the account is untouched.
    const std::string accounts = test::ReadAll(node.path() / "tempora.dat");
    EXPECT_EQ(accounts.size() % 56, 0u);
    const int total = Int16At(test::ReadAll(node.path() / "nwork" / "doors.tmp"), 0);
    EXPECT_TRUE(total == 0 || total == -5 || total == 20) << total;
  }
}

TEST(HangUpSignalsRealRun, InTheSysopsChatAndShell) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  struct Case {
    const char* name;
    const char* key;     // F10 or F5 on the sysop's terminal
    const char* marker;  // what the caller sees once it runs
    int sig;
  };
  const Case cases[] = {
      {"chat", "\x1b[21~", "Sysop CHAT active", SIGQUIT},
      {"chat", "\x1b[21~", "Sysop CHAT active", SIGTERM},
      {"shell", "\x1b[15~", "Sysop has exited to DOS", SIGTERM},
      {"shell", "\x1b[15~", "Sysop has exited to DOS", SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + SignalName(c.sig));
    Node node(/*plainCaller=*/true);
    const std::string console = node.ConsoleOption();
    ASSERT_FALSE(console.empty());
    test::DoorOnPty door(node.path(), binary, {"door.cfg", console});
    ASSERT_TRUE(door.ReadUntil(kPrompt, 0, 10)) << door.output();
    // A plain caller's race is a notice and a framework prompt, where the
    // sysop's keys act.
    ASSERT_TRUE(door.Write("R"));
    ASSERT_TRUE(door.ReadUntil("Press <ENTER> to Continue", 0, 10)) << door.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    node.SysopTypes(c.key);
    ASSERT_TRUE(door.ReadUntil(c.marker, 0, 10)) << door.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    HangUpWith(door, c.sig);
    node.ExpectLeftWhole(0);
  }
}

TEST(HangUpSignalsRealRun, ASecondSignalDoesNotCutTheWriteBackShort) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(SignalName(sig));
    Node node;
    test::DoorOnPty door(node.path(), binary, "door.cfg");
    ASSERT_TRUE(door.ReadUntil(kPrompt, 0, 10)) << door.output();
    // The caller quits and the BBS hangs up twice as the door ends.
    ASSERT_TRUE(door.Write("q"));
    HangUpWith(door, sig, sig == SIGHUP ? SIGTERM : SIGHUP);
    node.ExpectLeftWhole(0);
    const std::vector<fs::path> stray = [&] {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(node.path())) {
        if (entry.path().filename().string().find(".new.") != std::string::npos)
          found.push_back(entry.path());
      }
      return found;
    }();
    EXPECT_TRUE(stray.empty()) << stray.front();
  }
}

}  // namespace
}  // namespace tempora
