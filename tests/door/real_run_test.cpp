// The built door on a pseudo-terminal, as a BBS starts it: a DOOR.SYS
// session reaches the bank's menu prompt, the caller quits, and the drop file
// is written back. Runs the real binary (TEMPORA_BIN) with the real clock.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "door_session.h"

namespace tempora::test {
namespace {

using Clock = std::chrono::steady_clock;

// A child process on the master side of a pty.
class PtyChild {
 public:
  PtyChild(const std::filesystem::path& dir, const std::string& binary, const std::string& arg) {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execl(binary.c_str(), binary.c_str(), arg.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool started() const { return pid_ > 0; }

  // Reads until `text` has arrived or `seconds` have passed.
  bool ReadUntil(std::string_view text, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
    return true;
  }
  void Write(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Drains the output and waits for the exit; the exit status, or -1 on time-out.
  int WaitExit(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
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
  // The caller hangs up: the master side goes away.
  void HangUp() {
    ::close(master_);
    master_ = -1;
  }

 private:
  bool ReadSome(int timeoutMs) {
    if (master_ < 0) {
      ::poll(nullptr, 0, timeoutMs);
      return false;
    }
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO: the child closed its side
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_;
};

// A door directory with the display files, a DOOR.SYS for a caller with 45
// minutes whose BBS main directory is "." and the configuration naming it.
class DoorDirectory {
 public:
  DoorDirectory() {
    for (const char* name : {"main.ans", "main.bbs", "payoff.ans", "payoff.bbs"}) {
      std::filesystem::copy_file(std::filesystem::path(TEMPORA_SOURCE_DIR) / "data" / name,
                                 dir_.path() / name);
    }
    std::filesystem::create_directory(dir_.path() / "nwork");
    doorSys_ = DoorSysLines();
    doorSys_[32] = ".";
    doorSys_[33] = ".";
    Write("door.cfg", ConfigText("DOOR.SYS"));
    Write("DOOR.SYS", CrLfLines(doorSys_));
  }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string Read(const char* name) const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // DOOR.SYS as the door writes it back: the date with dashes and the
  // minutes left, 45 or, if the clock turned a minute meanwhile, 44.
  bool WrittenBack() const {
    std::vector<std::string> expected = doorSys_;
    expected[16] = "03-14-95";
    const std::string written = Read("DOOR.SYS");
    if (written == CrLfLines(expected)) return true;
    expected[18] = "44";
    return written == CrLfLines(expected);
  }

 private:
  void Write(const char* name, const std::string& bytes) {
    std::ofstream out(dir_.path() / name, std::ios::binary);
    out << bytes;
  }
  TempDir dir_;
  std::vector<std::string> doorSys_;
};

const char* Binary() { return std::getenv("TEMPORA_BIN"); }

TEST(RealRunTest, DoorSysSessionReachesTheMenuAndWritesTheDropFileBack) {
  if (Binary() == nullptr) GTEST_SKIP() << "TEMPORA_BIN is not set";
  DoorDirectory dir;
  const auto start = Clock::now();
  PtyChild door(dir.path(), Binary(), "door.cfg");
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 10)) << door.output();
  const double toPrompt = std::chrono::duration<double>(Clock::now() - start).count();
  RecordProperty("seconds_to_menu_prompt", std::to_string(toPrompt));
  EXPECT_TRUE(Contains(door.output(), "Time-Rem: 45")) << door.output();
  door.Write("q");
  EXPECT_EQ(door.WaitExit(10), 0);
  EXPECT_TRUE(dir.WrittenBack()) << dir.Read("DOOR.SYS");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ARCHWY.ERR"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "tempora.dat"));
}

TEST(RealRunTest, CallerHangingUpAtTheMenuStillGetsTheDropFileWrittenBack) {
  if (Binary() == nullptr) GTEST_SKIP() << "TEMPORA_BIN is not set";
  DoorDirectory dir;
  PtyChild door(dir.path(), Binary(), "door.cfg");
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 10)) << door.output();
  door.HangUp();
  EXPECT_EQ(door.WaitExit(10), 0);
  EXPECT_TRUE(dir.WrittenBack()) << dir.Read("DOOR.SYS");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ARCHWY.ERR")) << dir.Read("ARCHWY.ERR");
}

}  // namespace
}  // namespace tempora::test
