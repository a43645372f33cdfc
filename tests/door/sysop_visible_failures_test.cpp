// The built door as a sysop tries it by hand or as a BBS logs it: what it
// is (usage, version), and why a session could not run, on the standard
// output and error that lead somewhere else than the caller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "door_session.h"
#include "harness/fake_clock.h"
#include "harness/file_bytes.h"
#include "harness/pty_door.h"
#include "harness/session.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `binary` in `dir` with `args` and `environment` ("NAME=value"
// entries) added to its own, its standard input /dev/null and its standard
// output and error two pipes; kills it after `seconds`.
Outcome RunDoor(const fs::path& dir, const std::vector<std::string>& args,
                const std::string& binary = DoorBinary(),
                const std::vector<std::string>& environment = {}, double seconds = 15) {
  int out[2];
  int err[2];
  Outcome run;
  if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < end) {
    if (::poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  if (open > 0) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  return run;
}

bool HaveBinary() { return fs::exists(DoorBinary()); }

TEST(SysopVisibleFailures, UsageAndVersionOnStandardOutput) {
  if (!HaveBinary()) GTEST_SKIP() << "no door binary";
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--help"}}) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
    const Outcome run = RunDoor(dir.path(), args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: tempora CONFIG", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  const Outcome version = RunDoor(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Tempora V1.3\n");
  EXPECT_TRUE(fs::is_empty(dir.path())) << "no session ran";
}

// The failed starts show their notice on the console for some seconds before
// the door ends; the clock runs 100 times as fast (where libfaketime is
// installed) so that those seconds pass in a few hundredths.
constexpr int kNoticeSpeedUp = 100;

TEST(SysopVisibleFailures, AFailedStartIsOneLineOnStandardError) {
  if (!HaveBinary()) GTEST_SKIP() << "no door binary";
  TempDir dir;
  const std::string dropFile = (dir.path() / "node2" / "DOOR.SYS").string();
  test::WriteAll(dir.path() / "door.cfg", ConfigText(dropFile));
  const FastDoor door = FastDoorOrRealClock(kNoticeSpeedUp);
  const Outcome run = RunDoor(dir.path(), {"door.cfg"}, door.binary, door.environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "tempora: drop file " + dropFile + ": not found (error 53, File not found, at 30)\n");
  EXPECT_TRUE(fs::exists(dir.path() / "ARCHWY.ERR"));
}

// A handle that names an open descriptor which is no socket (here a file the
// door inherits as descriptor 250): nothing tells where the caller is.
TEST(SysopVisibleFailures, ADoor32SocketHandleThatIsNoSocketIsAClearError) {
  if (!HaveBinary()) GTEST_SKIP() << "no door binary";
  TempDir dir;
  test::WriteAll(dir.path() / "held", "");
  const int held = ::open((dir.path() / "held").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // Far above what the test program has open: the door inherits it.
  ASSERT_EQ(::dup2(held, 250), 250);
  ::close(held);
  std::string door32 =
      "2\r\n250\r\n115200\r\nQuill BBS\r\n17\r\nAda Quill\r\nInkwell\r\n110\r\n45\r\n1\r\n3\r\n";
  test::WriteAll(dir.path() / "DOOR32.SYS", door32);
  test::WriteAll(dir.path() / "door.cfg", ConfigText("DOOR32.SYS"));
  const FastDoor door = FastDoorOrRealClock(kNoticeSpeedUp);
  const Outcome run = RunDoor(dir.path(), {"door.cfg"}, door.binary, door.environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "tempora: DOOR32.SYS socket handle 250 is not a connected stream socket "
            "(error 68, Device unavailable, at 10)\n");
  const std::string log = test::ReadAll(dir.path() / "ARCHWY.ERR");
  EXPECT_NE(log.find("ERROR #  68  in Line 10 "), std::string::npos) << log;
  ::close(250);
}

// A handle that is no open descriptor (a DOOR32.SYS from another machine):
// the caller on the door's terminal gets the session, the sysop a note.
TEST(SysopVisibleFailures, ADoor32SocketHandleThatIsNotOpenLeavesTheCallerOnStandardIO) {
  if (!HaveBinary()) GTEST_SKIP() << "no door binary";
  TempDir dir;
  CopyDataFiles(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans", "main.bbs"});
  test::WriteAll(dir.path() / "DOOR32.SYS",
                 "2\r\n901\r\n115200\r\nQuill BBS\r\n17\r\nAda Quill\r\nInkwell\r\n110\r\n"
                 "45\r\n1\r\n3\r\n");
  test::WriteAll(dir.path() / "door.cfg", ConfigText("DOOR32.SYS"));
  DoorOnPty door(dir.path(), "/bin/sh",
                 std::vector<std::string>{"-c", "exec '" + DoorBinary() + "' door.cfg 2>err.log"});
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();
  ASSERT_TRUE(door.Write("q"));
  EXPECT_EQ(door.WaitExit(10), 0);
  EXPECT_EQ(test::ReadAll(dir.path() / "err.log"),
            "tempora: DOOR32.SYS socket handle 901 is not open in the door: the caller is taken "
            "on standard input/output\n");
  EXPECT_FALSE(fs::exists(dir.path() / "ARCHWY.ERR"));
}

}  // namespace
}  // namespace tempora::test
