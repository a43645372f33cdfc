// data/recipes/wwiv-time, the program the WWIV recipe gives /TIME=EXEC:,
// against a user.lst laid out as WWIV 5.9 writes it: stopped (SIGKILL) at
// each of its system calls in turn and run again, and changing one record
// while a process that locks the file as WWIV does changes it too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/file_bytes.h"
#include "harness/session.h"
#include "harness/temp_dir.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(TEMPORA_SOURCE_DIR) / "data/recipes/wwiv-time";

// WWIV 5.9's user.lst: record n for user number n (record 0 unused), 1024
// bytes each; in each, banktime (minutes, 16 bits) at 732, and the floats
// timeontoday, extratime and timeon (seconds) at 868, 872 and 876.
constexpr std::size_t kRecord = 1024, kBankTime = 732, kTimeOnToday = 868, kExtraTime = 872,
                      kTimeOn = 876;
constexpr int kUsers = 5, kCaller = 3;
// The caller's extratime when the door starts: five minutes from WWIV's own
// time bank.
constexpr float kStart = 300;

template <typename T>
void Put(std::string& bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}
template <typename T>
T Get(const std::string& bytes, std::size_t at) {
  T value{};
  if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

std::string UserList() {
  std::string bytes((kUsers + 1) * kRecord, '\0');
  for (int user = 1; user <= kUsers; ++user) {
    const std::size_t at = user * kRecord;
    // Every byte of the record set, so that a stray write shows.
    for (std::size_t i = 0; i < kRecord; ++i) bytes[at + i] = static_cast<char>((i * 7 + user) | 1);
    const std::string name = "USER " + std::to_string(user);
    std::memcpy(bytes.data() + at, name.c_str(), name.size() + 1);
    Put<std::uint16_t>(bytes, at + kBankTime, static_cast<std::uint16_t>(10 * user));
    Put<float>(bytes, at + kTimeOnToday, 600.0f * user);
    Put<float>(bytes, at + kExtraTime, user == kCaller ? kStart : 60.0f * user);
    Put<float>(bytes, at + kTimeOn, 1200.0f * user);
  }
  return bytes;
}

float ExtraTime(const std::string& users, int user = kCaller) {
  return Get<float>(users, user * kRecord + kExtraTime);
}

// The python3 that the program's "#!/usr/bin/env -S python3 ..." finds. The
// tests run that interpreter on the program directly, with the options its
// first line gives, so that what is stopped is the program and not env or a
// version manager's wrapper in front of the interpreter.
std::string Python() {
  FILE* p = ::popen("python3 -c 'import sys; print(sys.executable)' 2>/dev/null", "r");
  if (p == nullptr) return {};
  char path[4096] = {};
  const bool read = std::fgets(path, sizeof path, p) != nullptr;
  ::pclose(p);
  std::string found = read ? path : "";
  if (!found.empty() && found.back() == '\n') found.pop_back();
  return found;
}

// Starts `args` in `dir`, its output appended to dir/out; `traced`: under
// the test's ptrace, stopped at its exec.
pid_t Start(const fs::path& dir, const std::vector<std::string>& args, bool traced = false) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(dir.c_str()) != 0)
    ::_exit(126);
  if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

int Wait(pid_t pid) {
  int status = -1;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int RunIn(const fs::path& dir, const std::vector<std::string>& args) {
  return Wait(Start(dir, args));
}

// A run of `args` in `dir` under the test's ptrace, stopped by SIGKILL as
// it enters its `stopAt`th system call (counted from 1 after its exec: that
// call is then not made, and every call before it is complete), or to its
// end when `stopAt` is 0.
struct Stopped {
  bool traced = false;  // false: this system does not let a test trace a child
  int calls = 0;        // the calls it entered
  int opened = 0;       // the number of the call that opened `watch` (0: none)
  int status = -1;
  bool Killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
};

Stopped RunStopped(const fs::path& dir, const std::vector<std::string>& args, int stopAt,
                   const std::string& watch = {}) {
  Stopped run;
  const pid_t pid = Start(dir, args, true);
  int status = Wait(pid);
  if (WIFSTOPPED(status)) {
    // Stopped by its exec: from here each system call stops it as it
    // enters and as it leaves.
    run.traced =
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0;
    int signal = 0;
    while (run.traced && ::ptrace(PTRACE_SYSCALL, pid, nullptr, signal) == 0) {
      signal = 0;
      status = Wait(pid);
      if (!WIFSTOPPED(status)) break;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        signal = WSTOPSIG(status);
        continue;
      }
      __ptrace_syscall_info info{};
      if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) {
        run.traced = false;
        break;
      }
      if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
      if (++run.calls == stopAt) break;
      if (!watch.empty() && run.opened == 0 && info.entry.nr == SYS_openat) {
        std::string path(watch.size() + 1, '\0');
        iovec local{path.data(), path.size()};
        iovec remote{reinterpret_cast<void*>(info.entry.args[1]), path.size()};
        if (::process_vm_readv(pid, &local, 1, &remote, 1, 0) ==
                static_cast<ssize_t>(path.size()) &&
            path == watch + '\0')
          run.opened = run.calls;
      }
    }
  }
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
    ::kill(pid, SIGKILL);
    status = Wait(pid);
  }
  run.status = status;
  return run;
}

std::vector<std::string> Command(const std::string& python) {
  std::istringstream first(test::ReadAll(kProgram).substr(0, test::ReadAll(kProgram).find('\n')));
  std::vector<std::string> words;
  for (std::string word; first >> word;) words.push_back(word);
  std::vector<std::string> command = {python};
  bool options = false;
  for (const std::string& word : words) {
    if (options) command.push_back(word);
    options = options || word == "python3";
  }
  command.push_back("./wwiv-time");
  return command;
}

// A door directory on node 1 beside WWIV's data directory, the program
// copied into it as the recipe says.
struct Node {
  Node() {
    fs::create_directories(dir.path() / "data");
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[25] = std::to_string(kCaller);
    doorSys[32] = (dir.path() / "data").string();
    test::WriteAll(dir.path() / "door.sys", test::CrLfLines(doorSys));
    test::WriteAll(users(), UserList());
    fs::copy_file(kProgram, dir.path() / "wwiv-time");
  }
  fs::path users() const { return dir.path() / "data/user.lst"; }
  fs::path state() const { return dir.path() / "wwiv-time.node1"; }
  // The program's command line for a change of the session to `total`;
  // SEQUENCE only when `sequence` is above 0.
  std::vector<std::string> Change(const std::string& session, int total, int change, int sequence,
                                  const std::string& dropFile = "door.sys") const {
    std::vector<std::string> args = Command(python);
    args.insert(args.end(), {std::to_string(total), std::to_string(change), "1", "Ada Quill",
                             (dir.path() / dropFile).string(), session});
    if (sequence > 0) args.push_back(std::to_string(sequence));
    return args;
  }
  std::string Output() const { return test::ReadAll(dir.path() / "out"); }

  test::TempDir dir;
  std::string python = Python();
};

// The stopped run and the one after it, for a session that had delivered
// `before` (the totals of its runs that succeeded, in order).
struct StopCase {
  const char* name;
  std::vector<int> before;
  int stopped;  // TOTAL of the stopped run
  // The run after: the stopped change again, with the same arguments (as a
  // later session delivers a pending change), or the session's next change,
  // whose TOTAL leaves the stopped change out.
  bool again;
  int next;
  bool sequence;  // SEQUENCE given (the 7th argument)
};

const StopCase kStopCases[] = {
    {"the session's first change, delivered again", {}, -10, true, 0, true},
    {"the session's first change, then its next", {}, -10, false, 4, false},
    {"a later change, delivered again", {-10, -6}, 3, true, 0, true},
    {"a later change, then the next", {-10, -6}, 3, false, -11, false},
};

class WwivTimeStopped : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WwivTimeStopped, AtEachSystemCallAndRunAgainExtratimeHoldsWhatWasDelivered) {
  Node node;
  if (node.python.empty()) GTEST_SKIP() << "python3 is not installed";
  // Every call from the program's own first one (its open of the drop file)
  // on. Of the interpreter's start-up before it, which touches no file and
  // is the same in every case, every 64th, a quarter of them in each case,
  // so that the four cases stop it at every 16th (TEMPORA_EVERY_CALL=1:
  // every call in every case).
  const bool everyCall = std::getenv("TEMPORA_EVERY_CALL") != nullptr;
  const std::size_t index = GetParam();
  int stops = 0;
  {
    const StopCase& c = kStopCases[index];
    SCOPED_TRACE(c.name);
    // The node as the stopped run finds it: the state an older session of
    // another caller (user 2) left, and this session's earlier changes.
    test::WriteAll(node.users(), UserList());
    fs::remove(node.state());
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[25] = "2";
    doorSys[32] = (node.dir.path() / "data").string();
    test::WriteAll(node.dir / "door2.sys", test::CrLfLines(doorSys));
    ASSERT_EQ(RunIn(node.dir.path(), node.Change("older", 2, 2, 0, "door2.sys")), 0)
        << node.Output();
    int delivered = 0, sequence = 0;
    for (int total : c.before) {
      ASSERT_EQ(RunIn(node.dir.path(), node.Change("s1", total, total - delivered, ++sequence)), 0)
          << node.Output();
      delivered = total;
    }
    const std::string users = test::ReadAll(node.users());
    const std::string state = test::ReadAll(node.state());
    ASSERT_EQ(ExtraTime(users), kStart + 60.0f * delivered);
    ASSERT_EQ(ExtraTime(users, 2), 2 * 60.0f + 2 * 60.0f) << "the older session's change";

    const int seq = c.sequence ? sequence + 1 : 0;
    const std::vector<std::string> stopped =
        node.Change("s1", c.stopped, c.stopped - delivered, seq);
    const std::vector<std::string> after =
        c.again ? stopped : node.Change("s1", c.next, c.next - delivered, seq);
    std::string want = users;
    Put<float>(want, kCaller * kRecord + kExtraTime,
               kStart + 60.0f * (c.again ? c.stopped : c.next));
    auto restore = [&] {
      test::WriteAll(node.users(), users);
      test::WriteAll(node.state(), state);
      fs::remove(node.state().string() + ".new");
    };

    const Stopped whole = RunStopped(node.dir.path(), stopped, 0, node.dir / "door.sys");
    if (!whole.traced) GTEST_SKIP() << "this system does not let the test trace a child";
    ASSERT_EQ(whole.status, 0) << node.Output();
    ASSERT_GT(whole.opened, 0) << "the drop file's open not seen";
    // The last call it enters is exit_group: stopped there, it has made
    // all the others.
    for (int call = 1; call <= whole.calls; ++call) {
      if (call < whole.opened && !everyCall && call % 64 != 1 + 16 * static_cast<int>(index))
        continue;
      SCOPED_TRACE("stopped at call " + std::to_string(call) + " of " +
                   std::to_string(whole.calls));
      restore();
      const Stopped run = RunStopped(node.dir.path(), stopped, call);
      ASSERT_TRUE(run.Killed()) << "the run ended before that call: status " << run.status << "\n"
                                << node.Output();
      ASSERT_EQ(RunIn(node.dir.path(), after), 0) << node.Output();
      const std::string got = test::ReadAll(node.users());
      ASSERT_EQ(ExtraTime(got), ExtraTime(want));
      ASSERT_EQ(got, want) << "nothing else in user.lst changed";
      ++stops;
    }
  }
  EXPECT_GT(stops, 40);
}

INSTANTIATE_TEST_SUITE_P(Cases, WwivTimeStopped,
                         ::testing::Range<std::size_t>(0, std::size(kStopCases)));

}  // namespace
}  // namespace tempora
