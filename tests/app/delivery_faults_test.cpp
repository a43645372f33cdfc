// Every time route under every fault of a change: the door killed as it
// enters each of its write-family system calls, and each of its writes
// failing with EIO or ENOSPC (that write and every one after it), for a
// deposit, a withdrawal and a game, on the exchange file, on DOOR.SYS line 42,
// on MODUSER.DAT and through a /TIME=EXEC program that notes what it got.
// After the next session's start the account, the BBS's side and the journal
// tell one story every time: the balance moved by the journal's deposits and
// withdrawals, and the BBS holds exactly the journal's change of the caller's
// time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/journal.h"
#include "app/settlement.h"
#include "app/time_route_choice.h"
#include "bank_test_support.h"
#include "dropfile/test_support.h"
#include "harness/session.h"
#include "machine/files.h"
#include "write_tracer.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using banktest::Account;
using banktest::Caller;
using banktest::kToday;
using tempora::testing::LineAt;
using test::Session;

constexpr int kBalanceBefore = 40;
constexpr int kExchangeBefore = 5;  // another door's minutes in doors.tmp
constexpr int kCreditsBefore = 30;  // DOOR.SYS line 42 at entry

enum class Route { Exchange, DoorSys, ModUser, Exec };

struct RouteCase {
  const char* name;
  Route route;
};

const RouteCase kRoutes[] = {
    {"exchange", Route::Exchange},
    {"sbbs_door_sys", Route::DoorSys},
    {"sbbs_moduser_dat", Route::ModUser},
    {"exec", Route::Exec},
};

struct Act {
  const char* name;
  std::string typed;
};

// MODUSER.DAT can take back only what the session gave: a withdrawal comes
// first there.
std::string Typed(Route route, const std::string& act) {
  return (route == Route::ModUser ? "W10\r " : "") + act + " Q";
}

const Act kActs[] = {
    {"deposit", "D5\r"},
    {"withdrawal", "W7\r"},
    {"race", "R5\r3"},
};

// The door's directory for one run of `act` on `route`.
struct Bench {
  explicit Bench(Route route, const std::string& typed)
      : route(route),
        s(route == Route::Exchange ? "door.cfg"
          : route == Route::Exec   ? "door.cfg /TIME=EXEC:./time-hook"
                                   : "door.cfg /TIME=SBBS") {
    Caller caller;
    banktest::Prepare(s, caller);
    std::vector<std::string> lines = banktest::DoorSysFor(s, caller);
    lines[32] = lines[33] = s.dir().string();  // without them no line 42 is written back
    lines[41] = std::to_string(kCreditsBefore);
    s.WriteFile("DOOR.SYS", test::CrLfLines(lines));
    if (route == Route::ModUser) {
      s.WriteFile("door.cfg", test::ConfigText("DOOR32.SYS", "Quill BBS", caller.settings));
      s.WriteFile(
          "DOOR32.SYS",
          "2\r\n5\r\n115200\r\nQuill BBS\r\n17\r\nAda Quill\r\nAda\r\n110\r\n45\r\n1\r\n1\r\n");
    }
    s.WriteFile("time-hook",
                "#!/bin/sh\n"
                "# CHANGE and the identity, SESSION.SEQUENCE\n"
                "printf '%s %s.%s\\n' \"$2\" \"$6\" \"$7\" >> hook.log\n");
    fs::permissions(s.dir() / "time-hook", fs::perms::owner_all);
    fs::copy_file(fs::path(TEMPORA_SOURCE_DIR) / "data/slotmach.ans", s.dir() / "slotmach.ans");
    banktest::SeedAccounts(s, {Account("Bo Reed", 5, kToday, 0, 0),
                               Account("Ada Quill", kBalanceBefore, kToday, 0, 0)});
    std::string exchange(kExchangeRecordSize, '\0');
    exchange[0] = kExchangeBefore;
    s.WriteFile("nwork/doors.tmp", exchange);
    s.line.Type(typed);
  }

  // What the BBS reads once the door has ended, and then the next session's
  // start: it completes or takes back what the last door left, its route
  // telling what became of the delivery. The SBBS BBS reads MODUSER.DAT
  // back (and the empty one a DOOR.SYS door leaves beside it) and deletes it
  // before the next door; nothing the next session does changes what it
  // read.
  void NextSession() {
    if (route == Route::DoorSys || route == Route::ModUser) {
      readBack = BbsHolds();
      fs::remove(s.dir() / "MODUSER.DAT");
    }
    s.Run([](Door& door) {
      door.DoorStartup();
      const std::unique_ptr<TimeRoute> route =
          MakeTimeRoute(ParseTimeRouteChoice(door.commandLine()).choice, door);
      RecoverForSession(door, *route);
    });
  }

  // The change of the caller's time the BBS holds.
  int BbsHolds() const {
    switch (route) {
      case Route::Exchange:
        return banktest::ExchangeTotal(s.ReadFile("nwork/doors.tmp").value_or("")) -
               kExchangeBefore;
      case Route::DoorSys:
        return std::stoi(LineAt(s.ReadFile("DOOR.SYS").value_or(""), 42)) - kCreditsBefore;
      case Route::ModUser: {
        const std::optional<std::string> modUser = s.ReadFile("MODUSER.DAT");
        return modUser ? std::stoi(LineAt(*modUser, 9)) : 0;
      }
      case Route::Exec: {
        // A program that applies each identity once.
        std::istringstream log(s.ReadFile("hook.log").value_or(""));
        std::map<std::string, int> applied;
        int change = 0;
        std::string identity;
        while (log >> change >> identity) {
          const auto [at, first] = applied.emplace(identity, change);
          EXPECT_TRUE(first || at->second == change) << "one identity, two changes: " << identity;
        }
        int total = 0;
        for (const auto& [id, minutes] : applied) total += minutes;
        return total;
      }
    }
    return 0;
  }

  int Balance() const {
    const std::vector<AccountRecord> records = banktest::Accounts(s);
    EXPECT_EQ(records.size(), 2u);
    return records.size() == 2 ? records[1].balance : 0;
  }

  Route route;
  Session s;
  std::optional<int> readBack;  // what the SBBS BBS read after the door
};

// What the journal says happened: the balance's change and the caller's
// time's.
struct Story {
  int balance = 0;
  int time = 0;
  std::size_t events = 0;
};

Story JournalStory(const Session& s) {
  Story story;
  for (const JournalEntry& entry : ParseJournal(s.ReadFile("tempora.log").value_or(""))) {
    ++story.events;
    switch (entry.what) {
      case JournalEvent::Deposit:
        story.balance += entry.amount;
        story.time -= entry.amount;
        break;
      case JournalEvent::Withdrawal:
        story.balance -= entry.amount;
        story.time += entry.amount;
        break;
      case JournalEvent::Game:
        story.time += entry.amount;
        break;
    }
  }
  return story;
}

// The account, the BBS's side and the journal agree.
void ExpectOneStory(const Bench& bench) {
  const Story story = JournalStory(bench.s);
  EXPECT_EQ(bench.Balance() - kBalanceBefore, story.balance) << "the account and the journal";
  EXPECT_EQ(bench.readBack.value_or(bench.BbsHolds()), story.time) << "the BBS and the journal";
}

class DeliveryFaults : public ::testing::TestWithParam<std::tuple<RouteCase, Act>> {
 protected:
  Route route() const { return std::get<0>(GetParam()).route; }
  std::string typed() const { return Typed(route(), std::get<1>(GetParam()).typed); }
};

// The run without a fault: it changes something, and tells one story.
TEST_P(DeliveryFaults, TheFinishedRunTellsOneStory) {
  Bench bench(route(), typed());
  EXPECT_EQ(bench.s.RunProgram(), 0);
  EXPECT_TRUE(bench.s.ErrorLog().empty()) << bench.s.ErrorLog().front();
  EXPECT_GT(JournalStory(bench.s).events, 0u);
  EXPECT_NE(bench.BbsHolds(), 0);
  ExpectOneStory(bench);
}

// How many write-family calls a run makes, traced as the kills trace it.
int TracedRun(Bench& bench, int killAt) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    const int code = bench.s.RunProgram();
    ::_exit(code == 0 ? 0 : 100 + code);
  }
  const auto [status, writes] = test::TraceWrites(child, killAt);
  if (writes == killAt) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  return writes;
}

TEST_P(DeliveryFaults, KilledAtEveryWriteCallTheNextSessionFindsOneStory) {
  int calls = 0;
  {
    Bench done(route(), typed());
    calls = TracedRun(done, 0);
  }
  ASSERT_GT(calls, 0);
  for (int call = 1; call <= calls; ++call) {
    SCOPED_TRACE("killed at write call " + std::to_string(call) + " of " + std::to_string(calls));
    Bench bench(route(), typed());
    TracedRun(bench, call);
    bench.NextSession();
    ExpectOneStory(bench);
    EXPECT_TRUE(bench.s.ErrorLog().empty()) << bench.s.ErrorLog().front();
    if (HasFailure()) return;
  }
}

// The file calls of the door with write and pwrite failing with `error` from
// the `failAt`-th on (0: never), counting them.
struct FailingWrites {
  static inline int calls = 0;
  static inline int failAt = 0;
  static inline int error = 0;
  static inline FileCalls system = SystemFileCalls();
  static bool Fails() { return failAt > 0 && ++calls >= failAt; }
  static ssize_t Write(int fd, const void* buffer, std::size_t size) {
    if (Fails()) {
      errno = error;
      return -1;
    }
    if (failAt == 0) ++calls;
    return system.write(fd, buffer, size);
  }
  static ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset) {
    if (Fails()) {
      errno = error;
      return -1;
    }
    if (failAt == 0) ++calls;
    return system.pwrite(fd, buffer, size, offset);
  }
};

// Runs the session in this process with the failing writes in place.
void RunFailing(Bench& bench, int failAt, int error) {
  FailingWrites::calls = 0;
  FailingWrites::failAt = failAt;
  FailingWrites::error = error;
  FileCalls calls = SystemFileCalls();
  calls.write = FailingWrites::Write;
  calls.pwrite = FailingWrites::Pwrite;
  const FileCalls saved = SetFileCalls(calls);
  bench.s.RunProgram();
  SetFileCalls(saved);
}

TEST_P(DeliveryFaults, EioAndEnospcAtEveryWriteTheNextSessionFindsOneStory) {
  int writes = 0;
  {
    Bench done(route(), typed());
    RunFailing(done, 0, 0);
    writes = FailingWrites::calls;
  }
  ASSERT_GT(writes, 0);
  for (const int error : {EIO, ENOSPC}) {
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(std::string(error == EIO ? "EIO" : "ENOSPC") + " from write " +
                   std::to_string(at) + " of " + std::to_string(writes));
      Bench bench(route(), typed());
      RunFailing(bench, at, error);
      bench.NextSession();
      ExpectOneStory(bench);
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RoutesAndChanges, DeliveryFaults,
                         ::testing::Combine(::testing::ValuesIn(kRoutes),
                                            ::testing::ValuesIn(kActs)),
                         [](const ::testing::TestParamInfo<std::tuple<RouteCase, Act>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tempora
