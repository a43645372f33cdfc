// The sysop's program run within a time limit: how each end is told apart,
// what it is given and what it is kept from.
#include "machine/timed_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tempora {
namespace {

namespace fs = std::filesystem;
using Outcome = ProgramRun::Outcome;

// Each test makes its own directory under the system's temporary path. The destructor deletes it
// with its contents, also when a failed ASSERT returns early.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "tempora-program-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a writable
    // string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() { fs::remove_all(path_); }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Writes the body as a shell script and returns its path for use as the program's first argument.
// The stream is a temporary, closed at the end of its statement: Linux refuses to execute a file
// still open for writing.
std::string Script(const fs::path& path, const std::string& body, bool executable = true) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
  return path.string();
}

TEST(TimedProgram, EachEndIsToldApart) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string body;
    bool executable;
    double timeout;
    Outcome outcome;
    int code;
    std::string description;
  };
  // The unexecutable case stays last: the cases share one path, and an ordinary user could not
  // reopen a read-only script to write the next one. "exec" makes sleep take the shell's place, so
  // no separate child outlives the kill.
  const Case cases[] = {
      {"exit 0", "exit 0", true, 5, Outcome::Exited, 0, "exited with 0"},
      {"exit 3", "exit 3", true, 5, Outcome::Exited, 3, "exited with 3"},
      {"killed", "kill -9 $$", true, 5, Outcome::Signalled, 9, "killed by signal 9"},
      {"hangs", "exec sleep 30", true, 0.3, Outcome::TimedOut, 0,
       "still running after 0.3 seconds"},
      {"not executable", "exit 0", false, 5, Outcome::NotStarted, EACCES,
       "could not be started: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Script(dir / "program", c.body, c.executable);
    const auto started = std::chrono::steady_clock::now();
    const ProgramRun run = RunTimedProgram({path}, c.timeout);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.code, c.code);
    // A timeout also carries code 0, so the code alone does not mean success.
    EXPECT_EQ(run.Succeeded(), c.outcome == Outcome::Exited && c.code == 0);
    EXPECT_EQ(run.Describe(c.timeout), c.description);
    // Two seconds of slack: the hanging case must be back within 2.3 seconds, far short of its 30
    // second sleep.
    EXPECT_LT(took, c.timeout + 2);
  }
  const ProgramRun missing = RunTimedProgram({(dir / "none").string()}, 5);
  EXPECT_EQ(missing.outcome, Outcome::NotStarted);
  EXPECT_EQ(missing.code, ENOENT);
  // A name without a slash is a path from the current directory: PATH is
  // not searched.
  EXPECT_EQ(RunTimedProgram({"sh"}, 5).outcome,
            fs::exists("sh") ? Outcome::Exited : Outcome::NotStarted);
}

TEST(TimedProgram, ArgumentsArriveAsGivenWithNoShellBetween) {
  ScratchDir dir;
  // "for a" without a list walks the script's arguments. The brackets make the borders visible, so
  // an empty argument still shows as [].
  const std::string path = Script(dir / "program", "for a; do printf '[%s]' \"$a\"; done");
  const ProgramRun run =
      RunTimedProgram({path, "-10", "Ann O'Lee; rm -rf /", "$(id)", "a\nb", ""}, 5);
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(run.output, "[-10][Ann O'Lee; rm -rf /][$(id)][a\nb][]");
}

TEST(TimedProgram, OutputIsReadAndKeptOnlyInPart) {
  ScratchDir dir;
  // The count is 1000000 zero bytes plus the 4 of "err\n", so error output is counted too. The
  // last argument caps what is kept at 10 bytes.
  const ProgramRun lots =
      RunTimedProgram({Script(dir / "lots", "head -c 1000000 /dev/zero; echo err >&2")}, 5, 10);
  EXPECT_TRUE(lots.Succeeded()) << lots.Describe(5);
  EXPECT_EQ(lots.outputBytes, 1000004u);
  EXPECT_EQ(lots.output, std::string(10, '\0'));
  // Without end: the time limit ends it, writing as it goes.
  const ProgramRun endless = RunTimedProgram({Script(dir / "endless", "exec yes")}, 0.3, 4);
  EXPECT_EQ(endless.outcome, Outcome::TimedOut);
  EXPECT_EQ(endless.output, "y\ny\n");
  EXPECT_GT(endless.outputBytes, 4u);
  // A process left behind that holds the output open does not hold the
  // door: the program's own exit ends the wait.
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun leaves = RunTimedProgram({Script(dir / "leaves", "sleep 3 & exit 0")}, 5);
  EXPECT_TRUE(leaves.Succeeded());
  // The limit lies below the 3 seconds of the background sleep, so waiting for the output to close
  // would fail here.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2);
}

TEST(TimedProgram, TheDoorsDescriptorsAndInputStayTheDoors) {
  ScratchDir dir;
  const int open = ::open((dir / "held").c_str(), O_CREAT | O_RDWR, 0600);  // no close-on-exec
  // Descriptors 0 to 2 exist in the program anyway, so the script's check would prove nothing for
  // them.
  ASSERT_GE(open, 3);
  const std::string fd = std::to_string(open);
  const ProgramRun run =
      RunTimedProgram({Script(dir / "program", "if [ -e /proc/self/fd/" + fd +
                                                   " ]; then echo inherited; fi; cat; echo done")},
                      5);
  ::close(open);
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(run.output, "done\n") << "no descriptor of the door, input from /dev/null";
}

// The door ignores SIGPIPE and SIGXFSZ, handles the hang-up signals and may
// hold some back; the program starts with none of that.
TEST(TimedProgram, TheProgramStartsWithNoSignalIgnoredHandledOrBlocked) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction savedPipe {
  }, savedFileSize{};
  sigaction(SIGPIPE, &ignore, &savedPipe);
  sigaction(SIGXFSZ, &ignore, &savedFileSize);
  sigset_t usr1, savedMask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &savedMask);

  ScratchDir dir;
  const ProgramRun run =
      RunTimedProgram({Script(dir / "program", "grep -E '^Sig(Ign|Blk)' /proc/self/status")}, 5);
  sigprocmask(SIG_SETMASK, &savedMask, nullptr);
  sigaction(SIGPIPE, &savedPipe, nullptr);
  sigaction(SIGXFSZ, &savedFileSize, nullptr);

  ASSERT_TRUE(run.Succeeded()) << run.output;
  // The masks of the signals 1 to 31 (the C library keeps two realtime
  // signals of its own, which no program can reset).
  for (const char* field : {"SigBlk:\t", "SigIgn:\t"}) {
    const std::size_t at = run.output.find(field);
    ASSERT_NE(at, std::string::npos) << run.output;
    const unsigned long long mask = std::stoull(run.output.substr(at + 8, 16), nullptr, 16);
    EXPECT_EQ(mask & 0x7FFFFFFFull, 0u) << field << run.output;
  }
}

}  // namespace
}  // namespace tempora
