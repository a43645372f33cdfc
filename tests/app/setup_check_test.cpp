// `tempora --check`: what a session would use, and every problem named by
// file, line and value, with the exit status a start script can test.
#include "app/setup_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/manual_clock.h"
#include "harness/session.h"
#include "harness/temp_dir.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

// A door directory with the display files, a DOOR.SYS whose BBS main
// directory is "." and its nwork/ folder.
class Node {
 public:
  // Leaves out door.cfg, so each test writes its own before calling Check, or none to test its
  // absence.
  Node() {
    for (const char* name : {"main.ans", "main.bbs", "payoff.ans", "payoff.bbs", "slotmach.ans"})
      Write(name, "picture\x1a");
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[32] = ".";
    Write("DOOR.SYS", test::CrLfLines(doorSys));
    fs::create_directory(dir_.path() / "nwork");
  }
  // Replaces an existing file. The temporary stream closes at the end of the statement, so the
  // bytes can be read as soon as this returns.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }
  const fs::path& path() const { return dir_.path(); }

  // The report and the exit status of --check on `commandLine`.
  std::pair<int, std::string> Check(const std::string& commandLine,
                                    const std::string& fallback = {}) const {
    // Relative names such as door.cfg, ./nothing and the "." in DOOR.SYS resolve against the
    // working directory, so the check has to run inside the node's own.
    test::ScopedChdir here(dir_.path());
    test::ManualClock clock;
    std::ostringstream out;
    const int status = CheckSetup(
        {commandLine, [](std::string_view) { return std::string(); }, clock, fallback}, out);
    return {status, out.str()};
  }

 private:
  test::TempDir dir_;
};

// A plain substring search, so an expected text may stop early where the rest of the line is not
// pinned down.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(SetupCheck, AGoodSetUpSaysWhatTheSessionWouldUse) {
  Node node;
  node.Write("door.cfg", test::ConfigText("DOOR.SYS"));
  const auto [status, report] = node.Check("door.cfg /TIME=EXCHANGE");
  EXPECT_EQ(status, 0) << report;
  for (const char* part :
       {"line 1 drop file            DOOR.SYS", "line 2 BBS                  Quill BBS",
        "line 5 maximum balance      300", "line 6 maximum wager        10",
        "line 9 multitasker          \"S\"", "kind                        DOOR.SYS",
        "name                        Ada Quill", "minutes left                45",
        "account key                 \"Ada Quill\"",
        "time route                  exchange: adds to ./nwork/doors.tmp",
        "drop file                   DOOR.SYS (written back at the end)",
        "main.ans                    door directory",
        "a session would run (0 problems, 0 notes)"}) {
    EXPECT_TRUE(Has(report, part)) << part << "\n" << report;
  }
}

// The expected statuses show the grading: a note alone leaves 0, a problem gives 1, and an unknown
// option gives 2.
TEST(SetupCheck, EachMistakeIsNamedByFileLineAndValue) {
  struct Case {
    const char* name;
    std::string config;  // empty: no door.cfg at all
    const char* commandLine;
    std::string finding;
    int status;
  };
  const std::string head = test::ConfigText("DOOR.SYS", "Quill BBS", "");
  // Numbers are graded by what a session can do with them: 40000 lies above 32767 and is a
  // problem, while "ten" and "6O" still read as 0 and 6 and are only noted.
  const Case cases[] = {
      {"out of range", head + "40000\r\n10\r\n60\r\n60\r\nS\r\n", "door.cfg",
       "problem: door.cfg line 5: maximum balance \"40000\": number out of range (-32768..32767)",
       1},
      {"a word for a number", head + "300\r\nten\r\n60\r\n60\r\nS\r\n", "door.cfg",
       "note: door.cfg line 6: maximum wager \"ten\": not a number; a session reads it as 0, "
       "which closes the games",
       0},
      {"a letter in a number", head + "300,10,6O,60,S\r\n", "door.cfg",
       "note: door.cfg line 5: deposits per day \"6O\": text after the number; a session reads "
       "it as 6",
       0},
      {"settings missing", head + "300\r\n10\r\n", "door.cfg",
       "problem: door.cfg: deposits per day missing", 1},
      {"too short", "DOOR.SYS\r\nBBS\r\n", "door.cfg",
       "problem: door.cfg: too short (2 lines, at least 4 needed)", 1},
      {"no configuration file", "", "door.cfg", "problem: ", 1},
      {"a drop file of no kind", test::ConfigText("DOOR.TXT"), "door.cfg",
       "problem: door.cfg line 1: \"DOOR.TXT\": no drop-file kind has this name", 1},
      {"a missing drop file", test::ConfigText("NODE2/DOOR.SYS"), "door.cfg",
       "problem: drop file NODE2/DOOR.SYS: ", 1},
      {"no exchange directory", head + "300,10,60,60,S\r\n", "door.cfg /NWORK=gone",
       "problem: exchange directory gone is missing: the first change of the caller's time "
       "ends the session (error 76)",
       1},
      {"a program that is not there", head + "300,10,60,60,S\r\n", "door.cfg /TIME=EXEC:./nothing",
       "problem: /TIME=EXEC:./nothing: no program this user can run", 1},
      {"the alias as the key", head + "300,10,60,60,S\r\n", "door.cfg /KEY=ALIAS",
       "account key                 \"Inkwell\"", 0},
      {"a mistyped option", head + "300,10,60,60,S\r\n", "door.cfg /TIEM=NONE",
       "tempora: /TIEM=NONE: not an option of the door", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case keeps one case's door.cfg from reaching the next, which
    // matters most for the case that must have none.
    Node node;
    if (!c.config.empty()) node.Write("door.cfg", c.config);
    const auto [status, report] = node.Check(c.commandLine);
    EXPECT_EQ(status, c.status) << report;
    EXPECT_TRUE(Has(report, c.finding)) << report;
  }
}

TEST(SetupCheck, DisplayFilesAreFoundInTheSharedDirectoryOrNamedMissing) {
  Node node;
  node.Write("door.cfg", test::ConfigText("DOOR.SYS"));
  // The two removals take different paths: main.ans is supplied by the shared directory below,
  // while payoff.bbs exists in neither place and earns a note. Notes do not raise the status, so
  // it stays 0.
  fs::remove(node.path() / "main.ans");
  fs::remove(node.path() / "payoff.bbs");
  test::TempDir shared;
  std::ofstream(shared.path() / "main.ans") << "picture\x1a";
  const auto [status, report] = node.Check("door.cfg", shared.path().string());
  EXPECT_EQ(status, 0) << "the session goes on without a picture";
  EXPECT_TRUE(Has(report, "main.ans                    " + shared.path().string() + "/main.ans"))
      << report;
  EXPECT_TRUE(Has(report, "note: display file payoff.bbs is neither in the door directory nor in " +
                              shared.path().string()))
      << report;
}

TEST(SetupCheck, FilesTheDoorsUserCannotWriteAreProblems) {
  // Only root can switch to another user here, and root itself passes ordinary permission checks,
  // so the refusals have to be provoked in a child that has given root up.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to check as another user";
  Node node;
  node.Write("door.cfg", test::ConfigText("DOOR.SYS"));
  // The file must exist for its own write check to fail; the directory's refusal is expected as a
  // separate finding.
  node.Write("tempora.dat", "");
  // Root's directory and files, which the user "nobody" may read only.
  ASSERT_EQ(::chmod(node.path().c_str(), 0755), 0);
  // The child's memory is its own after the fork, so the report text comes back through this pipe
  // and the check's result through the exit status.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Every path through this branch ends in _exit, so the child never reaches the parent's
  // assertions or runs the destructor of the directory they share.
  if (child == 0) {
    ::close(out[0]);
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Statuses 100 and 101 mark a failure of the test's own steps, apart from the check's 0, 1 and
    // 2.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    const auto [status, report] = node.Check("door.cfg");
    if (::write(out[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
      ::_exit(101);
    ::_exit(status);
  }
  ::close(out[1]);
  std::string report;
  char buffer[4096];
  // Reading ends when the last write end closes, which is why the parent closed its own copy
  // first. Draining the pipe before waitpid keeps a long report from blocking the child while the
  // parent waits for it.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << report;
  EXPECT_TRUE(Has(report, "/tempora.dat is not writable by this user (error 75)")) << report;
  EXPECT_TRUE(Has(report, "is not writable by this user: tempora.dat cannot be written")) << report;
  // The drop file is configured as plain DOOR.SYS, so its directory is reported as ".".
  EXPECT_TRUE(Has(report, "drop file directory . is not writable by this user")) << report;
}

}  // namespace
}  // namespace tempora
