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
    DropFile(kCaller);
    test::WriteAll(users(), UserList());
    fs::copy_file(kProgram, dir.path() / "wwiv-time");
  }
  // The DOOR.SYS WWIV writes for `user` (line 10, `caller`).
  void DropFile(int user, const std::string& name = "door.sys",
                const std::string& caller = "Ada Quill") const {
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[9] = caller;
    doorSys[25] = std::to_string(user);
    doorSys[32] = (dir.path() / "data").string();
    test::WriteAll(dir.path() / name, test::CrLfLines(doorSys));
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
  // The run after: the stopped change again, with the same arguments, as
  // the next session on the node delivers a pending change (its DOOR.SYS,
  // at the same path, then describes its own caller), or the session's next
  // change, whose TOTAL leaves the stopped change out.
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
  const StopCase& c = kStopCases[index];
  SCOPED_TRACE(c.name);
  int stops = 0;
  {
    // The node as the stopped run finds it: the state an older session of
    // another caller (user 2) left, and this session's earlier changes.
    node.DropFile(2, "door2.sys");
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
      node.DropFile(kCaller);
      test::WriteAll(node.users(), users);
      test::WriteAll(node.state(), state);
      fs::remove(node.state().string() + ".new");
      fs::remove(node.dir / "out");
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
      if (c.again) node.DropFile(1, "door.sys", "Next Caller");
      // Stopped before the session's state was on disk, a first change
      // delivered again with the next caller's DOOR.SYS is refused: it
      // cannot tell whose it is, and nothing was changed.
      const bool known = test::ReadAll(node.state()).rfind("s1\n", 0) == 0;
      const int status = RunIn(node.dir.path(), after);
      if (!known && c.again) {
        ASSERT_NE(status, 0);
        ASSERT_NE(node.Output().find("is not Ada Quill's: nothing changed"), std::string::npos)
            << node.Output();
        ASSERT_EQ(test::ReadAll(node.users()), users);
        ++stops;
        continue;
      }
      ASSERT_EQ(status, 0) << node.Output();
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

// A DOOR.SYS whose user number has no record in user.lst (or is WWIV's
// unused record 0) changes nothing: no write past the end of the file.
TEST(WwivTime, AUserNumberWithoutARecordChangesNothing) {
  Node node;
  if (node.python.empty()) GTEST_SKIP() << "python3 is not installed";
  for (const int user : {kUsers + 1, 40, 0}) {
    SCOPED_TRACE(user);
    node.DropFile(user);
    const int status = RunIn(node.dir.path(), node.Change("s" + std::to_string(user), -10, -10, 1));
    EXPECT_NE(status, 0);
    EXPECT_NE(node.Output().find("has no record in"), std::string::npos) << node.Output();
    EXPECT_EQ(test::ReadAll(node.users()), UserList());
  }
}

// Another WWIV node (or WWIV's own time bank) changing the caller's record
// as WWIV does: the file opened and flock'ed, the whole record read, changed
// and written back, the file closed. `give` minutes go from banktime into
// extratime.
class WwivWriter {
 public:
  explicit WwivWriter(const fs::path& users) : users_(users) {}
  // Holds the lock with the record read, until Finish().
  bool Begin() {
    fd_ = ::open(users_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) return false;
    record_.assign(kRecord, '\0');
    return ::pread(fd_, record_.data(), kRecord, kCaller * kRecord) ==
           static_cast<ssize_t>(kRecord);
  }
  bool Finish(int give) {
    Put<float>(record_, kExtraTime, Get<float>(record_, kExtraTime) + 60.0f * give);
    Put<std::uint16_t>(record_, kBankTime,
                       static_cast<std::uint16_t>(Get<std::uint16_t>(record_, kBankTime) - give));
    const bool written =
        ::pwrite(fd_, record_.data(), kRecord, kCaller * kRecord) == static_cast<ssize_t>(kRecord);
    ::close(fd_);
    fd_ = -1;
    return written;
  }
  ~WwivWriter() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  fs::path users_;
  int fd_ = -1;
  std::string record_;
};

// Whether process `pid` waits for a flock (/proc/locks lists a waiter as
// "N: -> FLOCK ADVISORY WRITE pid ...").
bool WaitsForFlock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string number, arrow, kind, advisory, mode;
    pid_t holder = 0;
    if (words >> number >> arrow >> kind >> advisory >> mode >> holder && arrow == "->" &&
        kind == "FLOCK" && holder == pid)
      return true;
  }
  return false;
}

// Waits until `pid` ends (its status) or waits for a flock (nullopt).
std::optional<int> EndsOrWaitsForFlock(pid_t pid) {
  for (int tries = 0; tries < 2000; ++tries) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    if (WaitsForFlock(pid)) return std::nullopt;
    ::usleep(5000);
  }
  ADD_FAILURE() << "the program neither ended nor waited for the lock in 10 s";
  return std::nullopt;
}

// WWIV holds user.lst with the caller's record read while the door's change
// comes: the program waits for it, and both changes are in the record.
// Without the flock (a copy of the program that takes only the record
// lock), the door's change is lost: WWIV writes its copy of the record over
// it.
TEST(WwivTime, WaitsForWwivsLockOnUserLstAndNoChangeIsLost) {
  struct Case {
    const char* name;
    bool flock;
  };
  for (const Case c : {Case{"as shipped", true}, Case{"without the flock", false}}) {
    SCOPED_TRACE(c.name);
    Node node;
    if (node.python.empty()) GTEST_SKIP() << "python3 is not installed";
    if (!c.flock) {
      std::string program = test::ReadAll(kProgram);
      const std::string take = "fcntl.flock(f, fcntl.LOCK_EX)";
      const std::size_t at = program.find(take);
      ASSERT_NE(at, std::string::npos);
      program.replace(at, take.size(), "pass");
      test::WriteAll(node.dir / "wwiv-time", program);
    }
    ASSERT_EQ(RunIn(node.dir.path(), node.Change("s1", -10, -10, 1)), 0) << node.Output();

    WwivWriter wwiv(node.users());
    ASSERT_TRUE(wwiv.Begin());
    const pid_t door = Start(node.dir.path(), node.Change("s1", -15, -5, 2));
    const std::optional<int> ended = EndsOrWaitsForFlock(door);
    ASSERT_TRUE(wwiv.Finish(2));
    const int status = ended ? *ended : Wait(door);
    EXPECT_EQ(status, 0) << node.Output();

    const std::string users = test::ReadAll(node.users());
    EXPECT_EQ(Get<std::uint16_t>(users, kCaller * kRecord + kBankTime), 10 * kCaller - 2)
        << "WWIV's change";
    if (c.flock) {
      EXPECT_FALSE(ended) << "the program did not wait for WWIV's lock";
      EXPECT_EQ(ExtraTime(users), kStart + 60.0f * (2 - 15)) << "both changes";
    } else {
      EXPECT_TRUE(ended) << "it ran while WWIV held the file";
      EXPECT_EQ(ExtraTime(users), kStart + 60.0f * (2 - 10)) << "the door's -5 lost";
    }
  }
}

// The program and a WWIV that changes the same record again and again, at
// once: every change of both is in the record at the end.
TEST(WwivTime, ChangesOfWwivAndOfTheDoorAtOnceAreAllKept) {
  Node node;
  if (node.python.empty()) GTEST_SKIP() << "python3 is not installed";
  constexpr int kWwivChanges = 30, kDoorChanges = 12;
  const pid_t wwiv = ::fork();
  if (wwiv == 0) {
    for (int i = 0; i < kWwivChanges; ++i) {
      WwivWriter writer(node.users());
      if (!writer.Begin()) ::_exit(1);
      ::usleep(2000);  // a window for a writer that does not take the lock
      if (!writer.Finish(1)) ::_exit(1);
      ::usleep(8000);  // spread over the door's changes
    }
    ::_exit(0);
  }
  for (int total = -1; total >= -kDoorChanges; --total)
    EXPECT_EQ(RunIn(node.dir.path(), node.Change("s1", total, -1, -total)), 0) << node.Output();
  EXPECT_EQ(Wait(wwiv), 0);
  const std::string users = test::ReadAll(node.users());
  EXPECT_EQ(ExtraTime(users), kStart + 60.0f * (kWwivChanges - kDoorChanges));
  EXPECT_EQ(Get<std::uint16_t>(users, kCaller * kRecord + kBankTime), 10 * kCaller - kWwivChanges);
}

}  // namespace
}  // namespace tempora
