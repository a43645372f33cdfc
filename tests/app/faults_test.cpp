// Faults at every step of a bank transaction and of each game, in whole
// sessions: the caller's line cut after every number of bytes the door
// sends, the exchange file unwritable, the disk full at every file size.
// After each run the files must tell one story: tempora.dat holds whole
// records, the caller's record either as before or as the finished
// transaction left it, doors.tmp changed exactly when the record did, a game
// settled whenever any of its play reached the caller, the drop file either
// as the BBS wrote it (error end) or rewritten whole, and ARCHWY.ERR with a
// line only for an injected fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/bank.h"
#include "app/games/race.h"
#include "app/intent_record.h"
#include "app/journal.h"
#include "app/settlement.h"
#include "app/time_route_choice.h"
#include "bank_test_support.h"
#include "dropfile/test_support.h"
#include "machine/files.h"
#include "write_tracer.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using banktest::Account;
using banktest::Bytes;
using banktest::Caller;
using banktest::kToday;
using banktest::Visible;
using test::Session;
using test::TraceWrites;

const std::string kCallerName = "Ada Quill";
constexpr std::size_t kCallerRecord = 2;  // Bo Reed's record comes first
constexpr int kTotalBefore = 5;           // another door's minutes in doors.tmp

// One thing the caller does at the menu, and where in the bytes the door
// sends the change can first and must at the latest be booked.
struct Step {
  const char* name;
  std::string typed;
  bool changesAccount;  // a deposit or withdrawal; games never touch it
  // Shown before the caller gives the last answer: a cut up to here leaves
  // everything as it was.
  std::string askedBefore;
  // The first text after the change is booked (searched after askedBefore):
  // once a byte of it has been sent, the change is in both files.
  std::function<std::size_t(const std::string& sent, std::size_t from)> firstAfter;
};

std::size_t FindText(const std::string& sent, std::size_t from, const std::string& text) {
  return sent.find(text, from);
}

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"deposit", "D10\r Q", true, "Enter Amount to Deposit: ",
       // ClearWorkArea, ahead of the balance screen.
       [](const std::string& s, std::size_t from) {
         return FindText(s, from, ESC "[14;1H" ESC "[K");
       }},
      {"withdrawal", "W10\r Q", true, "Enter Amount to Withdraw: ",
       [](const std::string& s, std::size_t from) {
         return FindText(s, from, ESC "[14;1H" ESC "[K");
       }},
      {"race", "R5\r3 Q", false, "-minute bet on which car(1-5)? ",
       // The first step moves one of the cars to column 2.
       [](const std::string& s, std::size_t from) {
         std::size_t first = std::string::npos;
         for (int car = 1; car <= kRaceCars; ++car) {
           first = std::min(first, FindText(s, from, RaceStepText({car, kRaceStart + 1})));
         }
         return first;
       }},
      {"slots", "S5\r Q", false, "Enter your wager(max=",
       // The picture under the reels.
       [](const std::string& s, std::size_t from) { return FindText(s, from, ESC "[16;1H"); }},
      {"numbers", "L2\r1234\r Q", false, "Enter a 4 digit number",
       [](const std::string& s, std::size_t from) { return FindText(s, from, ESC "[18;1H"); }},
  };
  return steps;
}

// The exchange file as the test finds it.
enum class Exchange { Writable, DirectoryReadOnly, FileReadOnly };

// Lowers CAP_DAC_OVERRIDE for as long as it lives, so that a test run as
// root meets the permission bits as any node's user would.
class HonourPermissions {
 public:
  HonourPermissions() {
    if (::geteuid() != 0) return;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    lowered[0].effective &= ~(1u << CAP_DAC_READ_SEARCH);
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~HonourPermissions() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }
  HonourPermissions(const HonourPermissions&) = delete;
  HonourPermissions& operator=(const HonourPermissions&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

struct Outcome {
  std::string sent;
  std::optional<std::string> accounts;
  std::optional<std::string> exchange;
  std::optional<std::string> journal;
  int writeCalls = 0;  // write-family system calls the door made (traced runs)
  std::optional<std::string> doorSys;
  std::vector<std::string> errorLog;
  std::vector<std::string> strayFiles;  // anything but the files a session leaves
};

// A door killed in the middle of a transaction: at its first fdatasync, or
// (SIGKILL) as it enters its n-th write-family system call.
enum class Death { None, AtFirstFlush, AtWriteCall };

struct Conditions {
  Exchange exchange = Exchange::Writable;
  std::optional<std::size_t> cutAfter;  // the caller hangs up once this much is sent
  std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE of the door, in a child process
  bool newCaller = false;               // no record yet: the door appends one
  Death death = Death::None;            // how the door dies, in a child
  bool exchangeHeldElsewhere = false;   // another node holds the exchange record
  int killAtWriteCall = 0;              // Death::AtWriteCall: 1 for the first
  // /TIME=SBBS: the caller's time goes to line 42 of the DOOR.SYS (30
  // credits at entry) instead of the exchange file.
  bool creditsRoute = false;
};

// The files every session starts with.
struct Before {
  std::string accounts;
  std::string exchange;
  std::string doorSys;
};

std::string ExchangeRecordWithTotal(int total) {
  std::string record(kExchangeRecordSize, '\x22');
  record[0] = static_cast<char>(total & 0xFF);
  record[1] = static_cast<char>((total >> 8) & 0xFF);
  record[33] = 7;
  return record;
}

// From here on the process is killed (SIGSYS) the moment it calls
// fdatasync: a door that dies while a record write is on its way to the disk.
void DieAtFirstFlush() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fdatasync, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    ::_exit(99);
  }
}

// The drop file with the session's own directory (its line 33) taken out,
// so that the files of two sessions compare.
std::optional<std::string> WithoutDir(std::optional<std::string> text, const fs::path& dir) {
  if (!text) return text;
  const std::string path = dir.string();
  for (std::size_t at = text->find(path); at != std::string::npos; at = text->find(path, at)) {
    text->replace(at, path.size(), "<dir>");
  }
  return text;
}

Outcome RunStep(const Step& step, const Conditions& setup, Before* before = nullptr) {
  Session s(setup.creditsRoute ? "door.cfg /TIME=SBBS" : "door.cfg");
  Caller caller;
  caller.name = kCallerName;
  banktest::Prepare(s, caller);
  if (setup.creditsRoute) {
    std::vector<std::string> lines = banktest::DoorSysFor(s, caller);
    lines[32] = lines[33] = s.dir().string();  // without them no line 42 is written back
    lines[41] = "30";
    s.WriteFile("DOOR.SYS", test::CrLfLines(lines));
  }
  fs::copy_file(fs::path(TEMPORA_SOURCE_DIR) / "data/slotmach.ans", s.dir() / "slotmach.ans");
  std::vector<AccountRecord> seeded = {Account("Bo Reed", 5, kToday, 0, 0)};
  if (!setup.newCaller) seeded.push_back(Account(kCallerName, 40, kToday, 0, 0));
  banktest::SeedAccounts(s, seeded);
  if (setup.exchange != Exchange::DirectoryReadOnly) {
    s.WriteFile("nwork/doors.tmp", ExchangeRecordWithTotal(kTotalBefore));
  }
  if (before) {
    *before = {*s.ReadFile("tempora.dat"), s.ReadFile("nwork/doors.tmp").value_or(""),
               *WithoutDir(s.ReadFile("DOOR.SYS"), s.dir())};
  }
  const fs::path nwork = s.dir() / "nwork";
  if (setup.exchange == Exchange::DirectoryReadOnly) {
    fs::permissions(nwork, fs::perms::owner_read | fs::perms::owner_exec);
  } else if (setup.exchange == Exchange::FileReadOnly) {
    fs::permissions(nwork / "doors.tmp", fs::perms::owner_read);
  }

  s.line.Type(step.typed);
  if (setup.cutAfter) s.line.HangUpAfterSent(*setup.cutAfter);
  Outcome out;
  if (setup.fileSizeLimit || setup.death != Death::None) {
    // The limit, the ignored signal and the filter belong to the child
    // alone; the parent reads what it left.
    const pid_t child = ::fork();
    if (child == 0) {
      if (setup.fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = *setup.fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (setup.death == Death::AtFirstFlush) DieAtFirstFlush();
      if (setup.death == Death::AtWriteCall) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
      }
      const int code = s.RunProgram();
      ::_exit(code == 0 ? 0 : 100 + code);
    }
    int status = -1;
    if (setup.death == Death::AtWriteCall) {
      std::tie(status, out.writeCalls) = TraceWrites(child, setup.killAtWriteCall);
      if (out.writeCalls == setup.killAtWriteCall) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      }
      // The BBS reads its MODUSER.DAT back (the empty one a DOOR.SYS door
      // leaves beside it included) and deletes it before the next door.
      fs::remove(s.dir() / "MODUSER.DAT");
      // The next session's start: it completes what the killed door left,
      // its route telling what became of the delivery.
      s.Run([](Door& door) {
        door.DoorStartup();
        const std::unique_ptr<TimeRoute> route =
            MakeTimeRoute(ParseTimeRouteChoice(door.commandLine()).choice, door);
        RecoverForSession(door, *route);
      });
    } else {
      ::waitpid(child, &status, 0);
    }
    if (setup.death == Death::AtWriteCall) {
    } else if (setup.death == Death::AtFirstFlush) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << "status " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
  } else {
    // Another node's lock of the exchange record, held for the whole run:
    // the open file is the test's own, so it conflicts with the door's.
    std::optional<UniqueFd> otherNode;
    std::optional<RangeLock> exchangeLock;
    if (setup.exchangeHeldElsewhere) {
      otherNode.emplace(OpenFile((nwork / "doors.tmp").string(), O_RDWR));
      exchangeLock.emplace(otherNode->get(), LockKind::Exclusive, 0,
                           static_cast<off_t>(kExchangeRecordSize));
    }
    HonourPermissions permissions;
    EXPECT_EQ(s.RunProgram(), 0);
    out.sent = s.Sent();
  }
  fs::permissions(nwork, fs::perms::owner_all);
  if (fs::exists(nwork / "doors.tmp")) fs::permissions(nwork / "doors.tmp", fs::perms::owner_all);

  out.accounts = s.ReadFile("tempora.dat");
  out.exchange = s.ReadFile("nwork/doors.tmp");
  out.doorSys = WithoutDir(s.ReadFile("DOOR.SYS"), s.dir());
  out.journal = s.ReadFile(std::string(kJournalFileName));
  out.errorLog = s.ErrorLog();
  const std::vector<std::string> expected = {
      "door.cfg",    "DOOR.SYS",     "main.ans",     "main.bbs",   "payoff.ans",
      "payoff.bbs",  "slotmach.ans", "tempora.dat",  "ARCHWY.ERR", "nwork",
      "tempora.log", "tempora.int",  "tempora.int.d"};
  for (const auto& entry : fs::directory_iterator(s.dir())) {
    const std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
      out.strayFiles.push_back(name);
    }
  }
  return out;
}

// tempora.dat: whole records, the others untouched, the caller's one of two.
// Returns whether the caller's record changed.
bool CheckAccounts(const Outcome& run, const Before& before, const Outcome& done) {
  EXPECT_TRUE(run.accounts);
  if (!run.accounts) return false;
  const std::string& bytes = *run.accounts;
  EXPECT_EQ(bytes.size() % kAccountRecordSize, 0u) << "a torn record";
  const std::size_t other = kAccountRecordSize;  // Bo Reed's record
  EXPECT_EQ(bytes.substr(0, other), before.accounts.substr(0, other));
  const std::string mine = bytes.substr(other);
  const std::string mineBefore = before.accounts.substr(other);
  const std::string mineAfter = done.accounts ? done.accounts->substr(other) : std::string();
  EXPECT_TRUE(mine == mineBefore || mine == mineAfter)
      << "caller's record neither before nor after: " << Visible(mine);
  return mine != mineBefore;
}

// doors.tmp as before or as the finished run left it; whether it changed.
bool CheckExchange(const Outcome& run, const Before& before, const Outcome& done) {
  const std::string now = run.exchange.value_or("");
  EXPECT_TRUE(now == before.exchange || (done.exchange && now == *done.exchange))
      << "exchange record: " << Visible(now);
  return now != before.exchange;
}

// The drop file is the BBS's own after an error end and rewritten whole
// after every other end; no half-written copy is left beside it.
void CheckDropFile(const Outcome& run, const Before& before,
                   const std::optional<std::string>& rewritten, bool errorEnd) {
  EXPECT_TRUE(run.strayFiles.empty()) << "left behind: " << run.strayFiles.front();
  if (errorEnd) {
    EXPECT_EQ(run.doorSys, before.doorSys) << "an error end rewrote the drop file";
  } else {
    EXPECT_EQ(run.doorSys, rewritten) << "the drop file was not rewritten";
  }
}

std::string ErrorLinePrefix(int number) {
  return "Archway: ERROR #  " + std::to_string(number) + "  in Line 0  ON " + std::string(kToday) +
         " AT ";
}

// Where the caller hangs up: after every number of bytes from a little
// before the last answer is asked for to well past the first text that
// follows the booking (the window in which the outcome can change), in the
// first and last bytes of the session, and every 61st byte elsewhere (a
// prime stride, so the cuts fall at every offset of the repeated race and
// reel texts).
std::vector<std::size_t> Cuts(std::size_t total, std::size_t asked, std::size_t firstAfter) {
  constexpr std::size_t kMargin = 64;
  constexpr std::size_t kStride = 61;
  const std::size_t windowStart = asked > kMargin ? asked - kMargin : 0;
  const std::size_t windowEnd = firstAfter == std::string::npos ? total : firstAfter + 4 * kMargin;
  std::vector<std::size_t> cuts;
  for (std::size_t n = 0; n <= total; ++n) {
    const bool inWindow = n >= windowStart && n <= windowEnd;
    const bool atAnEnd = n < kMargin || n + kMargin > total;
    if (inWindow || atAnEnd || n % kStride == 0) cuts.push_back(n);
  }
  return cuts;
}

// The sessions run in a directory on tmpfs when there is one: the files'
// flushes cost nothing there, and a sweep of thousands of sessions stays
// fast. What the files hold afterwards is the same.
class SessionsInMemory {
 public:
  SessionsInMemory() {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
      ::setenv("TMPDIR", "/dev/shm", 1);
    }
  }
  ~SessionsInMemory() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  SessionsInMemory(const SessionsInMemory&) = delete;
  SessionsInMemory& operator=(const SessionsInMemory&) = delete;

 private:
  std::optional<std::string> saved_;
};

// One test per step, so that the sweeps run side by side.
class FaultsAtEveryStep : public ::testing::TestWithParam<std::size_t> {
 protected:
  const Step& step() const { return Steps()[GetParam()]; }
  SessionsInMemory inMemory_;
};

TEST_P(FaultsAtEveryStep, LineCutAfterEveryByteSent) {
  Before before;
  const Outcome done = RunStep(step(), Conditions{}, &before);
  ASSERT_TRUE(done.errorLog.empty()) << done.errorLog.front();
  const std::size_t asked = done.sent.find(step().askedBefore);
  ASSERT_NE(asked, std::string::npos);
  const std::size_t firstAfter = step().firstAfter(done.sent, asked);
  ASSERT_NE(firstAfter, std::string::npos);
  ASSERT_TRUE(CheckExchange(done, before, done)) << "the finished run changed nothing";

  bool bookedEarlier = false;
  for (const std::size_t cut : Cuts(done.sent.size(), asked, firstAfter)) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    Conditions setup;
    setup.cutAfter = cut;
    const Outcome run = RunStep(step(), setup);
    ASSERT_LE(run.sent.size(), cut);
    EXPECT_EQ(run.sent, done.sent.substr(0, run.sent.size()));
    const bool accountChanged = CheckAccounts(run, before, done);
    const bool booked = CheckExchange(run, before, done);
    EXPECT_EQ(accountChanged, step().changesAccount && booked);
    if (cut <= asked) {
      EXPECT_FALSE(booked) << "booked before the caller answered";
    }
    if (cut > firstAfter) {
      EXPECT_TRUE(booked) << "shown but not booked";
    }
    if (bookedEarlier) {
      EXPECT_TRUE(booked) << "a later cut undid the change";
    }
    bookedEarlier = booked;
    EXPECT_TRUE(run.errorLog.empty()) << run.errorLog.front();
    CheckDropFile(run, before, done.doorSys, false);
    if (HasFailure()) return;  // one broken cut is enough to read
  }
}

// The exchange file cannot be written: the change is undone, ARCHWY.ERR has
// the error's line, the caller sees nothing of what follows the booking, and
// a hang-up at any byte before the error leaves every file as it was.
TEST_P(FaultsAtEveryStep, UnwritableExchangeFileUndoesTheChange) {
  const struct {
    const char* name;
    Exchange exchange;
    bool sweep;
  } faults[] = {
      {"nwork read-only, no doors.tmp", Exchange::DirectoryReadOnly, true},
      {"doors.tmp read-only", Exchange::FileReadOnly, false},
  };
  // The drop file as a hang-up rewrites it.
  Conditions hungUp;
  hungUp.cutAfter = 0;
  const std::optional<std::string> rewritten = RunStep(step(), hungUp).doorSys;
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    Conditions setup;
    setup.exchange = fault.exchange;
    Before before;
    const Outcome done = RunStep(step(), setup, &before);
    ASSERT_NE(rewritten, before.doorSys);
    EXPECT_FALSE(CheckAccounts(done, before, done)) << "the change was not undone";
    EXPECT_FALSE(CheckExchange(done, before, done));
    ASSERT_EQ(done.errorLog.size(), 1u);
    EXPECT_EQ(done.errorLog[0].substr(0, 50), ErrorLinePrefix(err::PathFileAccess));
    CheckDropFile(done, before, rewritten, true);
    const std::size_t asked = done.sent.find(step().askedBefore);
    ASSERT_NE(asked, std::string::npos);
    EXPECT_EQ(step().firstAfter(done.sent, asked), std::string::npos)
        << Visible(done.sent.substr(asked));
    if (!fault.sweep) continue;

    bool endedEarlier = false;
    std::vector<std::size_t> cuts = Cuts(done.sent.size(), asked, std::string::npos);
    cuts.push_back(done.sent.size() + 1);
    for (const std::size_t cut : cuts) {
      SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
      setup.cutAfter = cut;
      const Outcome run = RunStep(step(), setup);
      EXPECT_FALSE(CheckAccounts(run, before, done)) << "the change was not undone";
      EXPECT_FALSE(CheckExchange(run, before, done));
      EXPECT_LE(run.errorLog.size(), 1u);
      const bool errorEnd = !run.errorLog.empty();
      if (errorEnd) {
        EXPECT_EQ(run.errorLog[0], done.errorLog[0]);
      }
      if (cut <= asked) {
        EXPECT_FALSE(errorEnd);
      }
      // A cut at the last byte sent is seen before the answer is read.
      if (cut > done.sent.size()) {
        EXPECT_TRUE(errorEnd);
      }
      if (endedEarlier) {
        EXPECT_TRUE(errorEnd);
      }
      endedEarlier = errorEnd;
      CheckDropFile(run, before, rewritten, errorEnd);
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, FaultsAtEveryStep, ::testing::Range<std::size_t>(0, 5),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(Steps()[info.param].name);
                         });

// A door killed while its record write goes to the disk (the first flush
// of a session whose caller has a record) has already reported the change:
// the two files agree, whatever moment the door dies at.
TEST(KilledDoor, AtTheRecordFlushTheExchangeFileAgrees) {
  SessionsInMemory inMemory;
  for (const std::size_t index : {0u, 1u}) {
    const Step& step = Steps()[index];
    SCOPED_TRACE(step.name);
    Before before;
    const Outcome done = RunStep(step, Conditions{}, &before);
    Conditions setup;
    setup.death = Death::AtFirstFlush;
    const Outcome run = RunStep(step, setup);
    EXPECT_EQ(CheckAccounts(run, before, done), CheckExchange(run, before, done))
        << "one file holds the change and the other does not";
    EXPECT_EQ(run.doorSys, before.doorSys);
  }
}

// Runs the step again for every write-family call the finished run `done`
// made, killed (SIGKILL) at that call, and hands `check` the call and what
// the killed run left once the next session started. `check` returns false
// to stop at the first failure.
template <typename Check>
void KillAtEveryWrite(const Step& step, const Conditions& traced, const Outcome& done,
                      Check check) {
  for (int call = 1; call <= done.writeCalls; ++call) {
    SCOPED_TRACE("killed at write call " + std::to_string(call) + " of " +
                 std::to_string(done.writeCalls));
    Conditions setup = traced;
    setup.killAtWriteCall = call;
    if (!check(call, RunStep(step, setup))) return;
  }
}

// A door killed (SIGKILL) as it enters each of its write-family system calls
// in turn, one kill per run, and then the next session's start: the account
// record, the exchange total and the journal tell one story after every one
// of them; and the kills after the intent record is written find the change
// whole.
TEST_P(FaultsAtEveryStep, KilledAtEveryWriteTheFilesAgreeOnceOpenedAgain) {
  Before before;
  Conditions traced;
  traced.death = Death::AtWriteCall;
  const Outcome done = RunStep(step(), traced, &before);
  ASSERT_GT(done.writeCalls, 0);
  ASSERT_TRUE(done.journal) << "the finished run journalled nothing";
  ASSERT_TRUE(CheckExchange(done, before, done)) << "the finished run changed nothing";
  bool bookedEarlier = false;
  KillAtEveryWrite(step(), traced, done, [&](int, const Outcome& run) {
    const bool accountChanged = CheckAccounts(run, before, done);
    const bool booked = CheckExchange(run, before, done);
    const std::vector<JournalEntry> journal = ParseJournal(run.journal.value_or(""));
    EXPECT_TRUE(journal.empty() || journal == ParseJournal(*done.journal)) << *run.journal;
    EXPECT_EQ(accountChanged, step().changesAccount && booked);
    EXPECT_EQ(!journal.empty(), booked) << "the journal and the exchange file disagree";
    if (bookedEarlier) {
      EXPECT_TRUE(booked) << "a later kill undid the change";
    }
    bookedEarlier = booked;
    // (A door killed while it writes the drop file's new copy leaves that
    // copy beside the BBS's; the BBS's own file is whole either way.)
    EXPECT_TRUE(run.errorLog.empty()) << run.errorLog.front();
    return !HasFailure();
  });
  if (HasFailure()) return;
  EXPECT_TRUE(bookedEarlier);
}

// Line 42 (time credits) of a DOOR.SYS as the test finds it.
std::string CreditsLine(const std::optional<std::string>& doorSys) {
  return tempora::testing::LineAt(doorSys.value_or(""), 42);
}

// The same kills with the caller's time going to the drop file the BBS
// reads back (DOOR.SYS line 42): the drop file is renamed into place, and
// the intent knows the new file's name before the rename, so the next
// session tells whether the BBS has the change and completes or takes back
// the account to match. The account, the journal and the drop file agree at
// every kill.
TEST_P(FaultsAtEveryStep, KilledAtEveryWriteTheCreditsRouteAgrees) {
  Before before;
  Conditions traced;
  traced.death = Death::AtWriteCall;
  traced.creditsRoute = true;
  const Outcome done = RunStep(step(), traced, &before);
  const std::string creditsBefore = CreditsLine(before.doorSys);
  ASSERT_EQ(creditsBefore, "30");
  ASSERT_NE(CreditsLine(done.doorSys), creditsBefore) << "the finished run changed nothing";
  ASSERT_TRUE(done.journal) << "the finished run journalled nothing";
  std::vector<int> disagreeing;
  KillAtEveryWrite(step(), traced, done, [&](int call, const Outcome& run) {
    const bool accountChanged = CheckAccounts(run, before, done);
    const std::vector<JournalEntry> journal = ParseJournal(run.journal.value_or(""));
    EXPECT_TRUE(journal.empty() || journal == ParseJournal(*done.journal)) << *run.journal;
    const bool booked = !journal.empty();
    if (step().changesAccount) {
      EXPECT_EQ(accountChanged, booked) << "the account and the journal disagree";
    }
    const std::string credits = CreditsLine(run.doorSys);
    EXPECT_TRUE(credits == creditsBefore || credits == CreditsLine(done.doorSys)) << credits;
    if ((credits != creditsBefore) != booked) disagreeing.push_back(call);
    EXPECT_TRUE(run.errorLog.empty()) << run.errorLog.front();
    return !HasFailure();
  });
  if (HasFailure()) return;
  EXPECT_TRUE(disagreeing.empty()) << "the drop file and the bank disagree at call "
                                   << disagreeing.front() << " of " << done.writeCalls;
}

// Another node holds the exchange record for longer than the door waits: the
// door gives up after its 30 seconds having changed neither file, tells the
// caller in one line, and takes the error end (error 70, permission denied).
TEST(HeldLock, WaitingForTheExchangeRecordGivesUpHavingChangedNothing) {
  SessionsInMemory inMemory;
  for (const std::size_t index : {0u, 1u, 2u}) {
    const Step& step = Steps()[index];
    SCOPED_TRACE(step.name);
    Before before;
    const Outcome done = RunStep(step, Conditions{}, &before);
    Conditions setup;
    setup.exchangeHeldElsewhere = true;
    const Outcome run = RunStep(step, setup);
    EXPECT_FALSE(CheckAccounts(run, before, done)) << "the record changed before the report";
    EXPECT_FALSE(CheckExchange(run, before, done));
    ASSERT_EQ(run.errorLog.size(), 1u);
    EXPECT_EQ(run.errorLog[0].substr(0, 50), ErrorLinePrefix(err::PermissionDenied));
    EXPECT_EQ(banktest::Count(run.sent, kBankBusyText), 1u);
    EXPECT_EQ(run.sent.find(step.askedBefore), run.sent.rfind(step.askedBefore));
    CheckDropFile(run, before, done.doorSys, true);
  }
}

// RLIMIT_FSIZE stands in for a full disk: a write stops at the limit's
// offset in every file. Swept over every limit up to past the caller's
// record and the exchange record, around the drop file's length, and past
// the intent record's.
struct DiskFullCase {
  const char* name;
  std::size_t step;  // index into Steps()
  bool newCaller;
};

class DiskFull : public ::testing::TestWithParam<DiskFullCase> {
 protected:
  SessionsInMemory inMemory_;
};

TEST_P(DiskFull, EveryFileSizeLeavesTheFilesWhole) {
  const DiskFullCase& c = GetParam();
  const Step& step = Steps()[c.step];
  Conditions setup;
  setup.newCaller = c.newCaller;
  Before before;
  const Outcome done = RunStep(step, setup, &before);
  ASSERT_TRUE(done.errorLog.empty());
  ASSERT_TRUE(done.doorSys);
  const std::size_t records = kCallerRecord * kAccountRecordSize;
  std::vector<rlim_t> limits;
  for (rlim_t limit = 0; limit <= records + 1; ++limit) limits.push_back(limit);
  for (std::size_t n : {done.doorSys->size() - 1, done.doorSys->size()}) limits.push_back(n);
  // Past the intent record too (a few hundred bytes, emptied again once the
  // change is in): every file fits.
  limits.push_back(4096);

  bool changedEarlier = false;
  for (const rlim_t limit : limits) {
    SCOPED_TRACE("files limited to " + std::to_string(limit) + " bytes");
    setup.fileSizeLimit = limit;
    const Outcome run = RunStep(step, setup);
    ASSERT_TRUE(run.accounts);
    if (c.newCaller && run.accounts->size() == kAccountRecordSize) {
      // The new record never got in: the file is as it was, whole.
      EXPECT_EQ(*run.accounts, before.accounts.substr(0, kAccountRecordSize));
      EXPECT_EQ(run.exchange.value_or(""), before.exchange);
      changedEarlier = false;
    } else {
      Before created = before;
      if (c.newCaller) {
        // What the door appended at start-up, before any change.
        created.accounts = run.accounts->substr(0, kAccountRecordSize) +
                           Bytes(EncodeAccountRecord(NewAccountRecord(kCallerName, kToday)));
      }
      const bool accountChanged = CheckAccounts(run, created, done);
      const bool booked = CheckExchange(run, created, done);
      EXPECT_EQ(accountChanged, step.changesAccount && booked);
      if (changedEarlier) {
        EXPECT_TRUE(booked);
      }
      changedEarlier = booked;
    }
    const bool errorEnd = run.doorSys != done.doorSys;
    CheckDropFile(run, before, done.doorSys, errorEnd);
    // As much of the error line as fits, and nothing else.
    if (errorEnd) {
      const std::string log = run.errorLog.empty() ? "" : run.errorLog[0];
      EXPECT_LE(run.errorLog.size(), 1u);
      // The location names the write that failed: the bank's (0) or the
      // drop file's.
      const std::string prefix = "Archway: ERROR #  61  in Line ";
      EXPECT_EQ(log.substr(0, prefix.size()), prefix.substr(0, log.size()));
      if (limit >= 80) {
        EXPECT_EQ(log.substr(0, prefix.size()), prefix);
      }
    } else {
      EXPECT_TRUE(run.errorLog.empty());
    }
    if (HasFailure()) return;
  }
  // The last limits let every file be written: the run is the finished one.
  EXPECT_TRUE(changedEarlier);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskFull,
                         ::testing::Values(DiskFullCase{"deposit", 0, false},
                                           DiskFullCase{"withdrawal", 1, false},
                                           DiskFullCase{"race", 2, false},
                                           DiskFullCase{"new_caller_deposit", 0, true}),
                         [](const ::testing::TestParamInfo<DiskFullCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tempora
