// The account file shared while a session runs: the same caller changing
// the record on another node (or a name that shares its first 40
// characters), tempora.dat removed or replaced under the session, and locks
// that another process holds too long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/account_file.h"
#include "app/bank.h"
#include "app/exchange_file.h"
#include "app/intent_record.h"
#include "app/transactions.h"
#include "bank_test_support.h"
#include "harness/file_bytes.h"
#include "machine/files.h"

namespace tempora::banktest {
namespace {

namespace fs = std::filesystem;
using test::Session;

constexpr double kStart = 12 * 3600;  // the harness clock's start
const std::string kName = "Ada Quill";

// What another node's door does to the caller's record: the change applied
// to the record as stored, under its lock, and reported to the exchange file.
void OtherNodeChanges(const Session& s, std::string_view name,
                      const std::function<void(AccountRecord&)>& change, int minutesDelta) {
  AccountFile file = AccountFile::OpenForUpdate((s.dir() / "tempora.dat").string());
  const AccountFile::Found found = file.FindOrCreate(name, kToday);
  {
    AccountFile::LockedRecord held = file.Lock(found.recordNumber);
    AccountRecord record = held.Read();
    change(record);
    held.Write(record);
  }
  file.Flush();
  ReportToExchange((s.dir() / "nwork/doors.tmp").string(), minutesDelta);
}

// The caller opens a transaction, another node changes the same record while
// the amount is typed, and the caller's amount then meets what is stored.
TEST(SameCallerOnTwoNodes, EachChangeMeetsTheStoredRecord) {
  const std::string senior = std::string(40, 'Q') + " Senior";
  const std::string junior = std::string(40, 'Q') + " Junior";
  struct Case {
    const char* name;
    std::string caller;
    std::string other;  // the other node's caller
    int balance;        // seeded, counters 0
    std::function<void(AccountRecord&)> otherChange;
    int otherDelta;
    std::string typed;  // option and amount
    AccountRecord after;
    int exchangeAfter;
    std::string shown;
  };
  const Case cases[] = {
      {"two deposits of 10 bank 20", kName, kName, 50,
       [](AccountRecord& r) { ApplyDeposit(r, 10); }, -10, "D10",
       Account(kName, 70, kToday, 20, -20), -20, "Your current Balance is 70 minutes."},
      {"two withdrawals of 60 meet the day's limit", kName, kName, 200,
       [](AccountRecord& r) { ApplyWithdrawal(r, 60); }, 60, "W60",
       Account(kName, 140, kToday, -60, 60), 60,
       "Maximium withdrawal-per-day( 60) per day exceeded."},
      {"a withdrawal meets the balance the other node left", kName, kName, 50,
       [](AccountRecord& r) { ApplyWithdrawal(r, 45); }, 45, "W20",
       Account(kName, 5, kToday, -45, 45), 45, "Withdrawal Amount exceeds current Balance!"},
      {"names that share their first 40 characters share the record", senior, junior, 50,
       [](AccountRecord& r) { ApplyDeposit(r, 15); }, -15, "D50",
       Account(senior, 65, kToday, 15, -15), -15, "Maximium Deposit-per-day( 60 ) exceeded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s, {.name = c.caller, .minutesLeft = 200});
    SeedAccounts(s,
                 {Account("Bo Reed", 5, kToday, 0, 0), Account(c.caller, c.balance, kToday, 0, 0)});
    // The option at once; the other node while the field waits; then the amount.
    s.line.TypeAt(kStart + 5, c.typed.substr(0, 1));
    s.clock.At(kStart + 10, [&] { OtherNodeChanges(s, c.other, c.otherChange, c.otherDelta); });
    s.line.TypeAt(kStart + 15, c.typed.substr(1) + "\r Q");
    s.RunProgram();
    const std::vector<AccountRecord> accounts = Accounts(s);
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[1], c.after);
    EXPECT_EQ(ExchangeTotal(ExchangeBytes(s).value_or("")), c.exchangeAfter);
    ExpectInOrder(s.Sent(), {c.shown});
    EXPECT_TRUE(s.ErrorLog().empty());
  }
}

// Locks another process holds and does not let go (a stopped door, a
// maintenance run on a hung terminal): a caller who hangs up meanwhile gets
// the hang-up end, and a caller who waits gets one line and the error end
// after 30 seconds. Neither file changes.
TEST(HeldLocks, AWaitSeesTheHangUpAndGivesUpInTime) {
  struct Case {
    const char* name;
    const char* file;
    off_t start;
    off_t length;
    bool hangsUp;
  };
  const off_t record = static_cast<off_t>(kAccountRecordSize);
  const Case cases[] = {
      {"exchange record, caller hangs up", "nwork/doors.tmp", 0, 42, true},
      {"caller's account record, caller hangs up", "tempora.dat", record, record, true},
      {"caller's account record, caller waits", "tempora.dat", record, record, false},
      {"session byte (a maintenance rewrite), caller waits", "tempora.dat",
       AccountFile::kSessionLockOffset, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s);
    SeedAccounts(s, {Account("Bo Reed", 5, kToday, 0, 0), Account(kName, 50, kToday, 0, 0)});
    s.WriteFile("nwork/doors.tmp", std::string(42, '\0'));
    const std::optional<std::string> accounts = s.ReadFile("tempora.dat");
    const std::optional<std::string> doorSys = s.ReadFile("DOOR.SYS");
    UniqueFd other = OpenFile((s.dir() / c.file).string(), O_RDWR);
    RangeLock held(other.get(), LockKind::Exclusive, c.start, c.length);
    s.line.Type("D10\r Q");
    if (c.hangsUp) s.line.HangUpAt(kStart + 20);
    EXPECT_EQ(s.RunProgram(), 0);
    EXPECT_EQ(s.ReadFile("tempora.dat"), accounts);
    EXPECT_EQ(ExchangeTotal(ExchangeBytes(s).value_or("")), 0);
    if (c.hangsUp) {
      EXPECT_TRUE(s.ErrorLog().empty());
      EXPECT_NE(s.ReadFile("DOOR.SYS"), doorSys) << "a hang-up writes the drop file back";
      EXPECT_EQ(s.Sent().find(kBankBusyText), std::string::npos);
      EXPECT_LT(s.clock.Time(), kStart + 21);
    } else {
      const std::vector<std::string> log = s.ErrorLog();
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].substr(0, 21), "Archway: ERROR #  70 ");
      EXPECT_EQ(banktest::Count(s.Sent(), kBankBusyText), 1u);
      EXPECT_EQ(s.ReadFile("DOOR.SYS"), doorSys);
      EXPECT_LT(s.clock.Time(), kStart + 40);
    }
  }
}

// A lock let go while the door waits for it: the kernel wakes the door's
// one wait (no retries with sleeps in between), and the change goes through.
TEST(HeldLocks, ALockLetGoWakesTheWaitAtOnce) {
  const auto run = [](bool holderOnRecord) {
    Session s;
    Prepare(s);
    SeedAccounts(s, {Account("Bo Reed", 5, kToday, 0, 0), Account(kName, 50, kToday, 0, 0)});
    s.WriteFile("nwork/doors.tmp", std::string(42, '\0'));
    const off_t record = static_cast<off_t>(kAccountRecordSize);
    UniqueFd other = OpenFile((s.dir() / "tempora.dat").string(), O_RDWR);
    std::optional<RangeLock> held;
    if (holderOnRecord) held.emplace(other.get(), LockKind::Exclusive, record, record);
    s.clock.At(kStart + 12.5, [&] { held.reset(); });
    s.line.Type("D10\r");
    s.line.TypeAt(kStart + 20, "Q");
    EXPECT_EQ(s.RunProgram(), 0);
    EXPECT_TRUE(s.ErrorLog().empty());
    EXPECT_EQ(Accounts(s).at(1).balance, 60);
    EXPECT_EQ(s.Sent().find(kBankBusyText), std::string::npos);
    return s.clock.WaitCount();
  };
  const int unheld = run(false);
  const int held = run(true);
  EXPECT_LE(held - unheld, 1) << "the door waited in steps for the lock";
}

// A door stopped (SIGSTOP) while it holds the caller's record: the waiting
// door's thread in the kernel is called off at the bound, the session ends
// with error 70 and the one line, and the stopped holder's lock is untouched.
TEST(HeldLocks, AStoppedHolderIsWaitedForUpToTheBound) {
  Session s;
  Prepare(s);
  SeedAccounts(s, {Account("Bo Reed", 5, kToday, 0, 0), Account(kName, 50, kToday, 0, 0)});
  s.WriteFile("nwork/doors.tmp", std::string(42, '\0'));
  const std::string path = (s.dir() / "tempora.dat").string();
  const off_t record = static_cast<off_t>(kAccountRecordSize);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    UniqueFd fd = OpenFile(path, O_RDWR);
    RangeLock lock(fd.get(), LockKind::Exclusive, record, record);
    [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
    ::raise(SIGSTOP);
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  s.line.Type("D10\r Q");
  EXPECT_EQ(s.RunProgram(), 0);
  const std::vector<std::string> log = s.ErrorLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 21), "Archway: ERROR #  70 ");
  EXPECT_EQ(banktest::Count(s.Sent(), kBankBusyText), 1u);
  EXPECT_LT(s.clock.Time(), kStart + 40);
  {
    UniqueFd probe = OpenFile(path, O_RDWR);
    EXPECT_FALSE(RangeLock::TryLock(probe.get(), LockKind::Shared, record, record))
        << "the stopped door's lock was let go";
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(Accounts(s).at(1).balance, 50);
}

// tempora.dat removed or replaced (a restore from a backup) while the caller
// is on: the deposit goes to the file at the path now, never to the old one.
TEST(AccountFileUnderTheSession, AChangeGoesToTheFileThereNow) {
  struct Case {
    const char* name;
    bool replace;  // false: removed
    std::vector<AccountRecord> now;
    std::vector<AccountRecord> after;
  };
  const Case cases[] = {
      {"replaced, the caller's record elsewhere in it",
       true,
       {Account("Cy Dunn", 9, kToday, 0, 0), Account("Dee Fox", 1, kToday, 0, 0),
        Account(kName, 30, kToday, 0, 0)},
       {Account("Cy Dunn", 9, kToday, 0, 0), Account("Dee Fox", 1, kToday, 0, 0),
        Account(kName, 40, kToday, 10, -10)}},
      {"replaced, without the caller",
       true,
       {Account("Cy Dunn", 9, kToday, 0, 0)},
       {Account("Cy Dunn", 9, kToday, 0, 0), Account(kName, 10, kToday, 10, -10)}},
      {"removed", false, {}, {Account(kName, 10, kToday, 10, -10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s);
    SeedAccounts(s, {Account("Bo Reed", 5, kToday, 0, 0), Account(kName, 50, kToday, 0, 0)});
    const std::string before = *s.ReadFile("tempora.dat");
    // The old file stays readable through a descriptor of the test's own.
    UniqueFd old = OpenFile((s.dir() / "tempora.dat").string(), O_RDONLY);
    s.line.TypeAt(kStart + 5, "D");
    s.clock.At(kStart + 10, [&] {
      if (c.replace) {
        std::string bytes;
        for (const AccountRecord& r : c.now) bytes += banktest::Bytes(EncodeAccountRecord(r));
        s.WriteFile("restored.dat", bytes);
        fs::rename(s.dir() / "restored.dat", s.dir() / "tempora.dat");
      } else {
        fs::remove(s.dir() / "tempora.dat");
      }
    });
    s.line.TypeAt(kStart + 15, "10\r Q");
    s.RunProgram();
    EXPECT_EQ(Accounts(s), c.after);
    std::string oldBytes(before.size() + 1, '\0');
    oldBytes.resize(PreadFull(old.get(), std::as_writable_bytes(std::span(oldBytes)), 0));
    EXPECT_EQ(oldBytes, before) << "the change went to the old file";
    EXPECT_EQ(ExchangeTotal(ExchangeBytes(s).value_or("")), -10);
    EXPECT_TRUE(s.ErrorLog().empty());
  }
}

// Another node's door is killed in the middle of a deposit for the same
// caller after this session started (its look at the intents found
// nothing): this session's deposit completes that change before it adds its
// own, so neither is lost.
TEST(SameCallerOnTwoNodes, AChangeKilledOnAnotherNodeIsCompletedBeforeTheNextOne) {
  for (const bool recordWritten : {false, true}) {
    SCOPED_TRACE(recordWritten ? "killed after its record write" : "killed before it");
    Session s;
    Prepare(s);
    SeedAccounts(s, {Account("Bo Reed", 5, kToday, 0, 0), Account(kName, 40, kToday, 0, 0)});
    const std::string otherLine =
        "12-26-2026 11:59:00 node 3 deposit 10 balance 50 remaining 50 route exchange caller " +
        kName + "\n";
    s.line.TypeAt(kStart + 5, "D");
    s.clock.At(kStart + 10, [&] {
      const std::string before =
          banktest::Bytes(EncodeAccountRecord(Account(kName, 40, kToday, 0, 0)));
      const std::string after =
          banktest::Bytes(EncodeAccountRecord(Account(kName, 50, kToday, 10, -10)));
      Intent killed;
      killed.sequence = 1;
      killed.node = 3;
      killed.account = AccountPiece{2, before, after};
      killed.journalLine = otherLine;
      fs::create_directory(s.dir() / "tempora.int.d");
      s.WriteFile("tempora.int.d/node3", EncodeIntent(killed));
      // Node 3 marked its change under way in the pending file (node 1's
      // own mark, this session's, is 0 between its changes).
      s.WriteFile("tempora.int.d/pending", std::string("\0\0\0\1", 4));
      if (recordWritten) {
        UniqueFd fd = OpenFile((s.dir() / "tempora.dat").string(), O_RDWR);
        PwriteFull(fd.get(), std::as_bytes(std::span(after)), kAccountRecordSize);
      }
    });
    s.line.TypeAt(kStart + 15, "5\r Q");
    s.RunProgram();
    EXPECT_EQ(Accounts(s), (std::vector{Account("Bo Reed", 5, kToday, 0, 0),
                                        Account(kName, 55, kToday, 15, -15)}));
    EXPECT_EQ(s.ReadFile("tempora.int.d/node3"), "");
    const std::string journal = s.ReadFile("tempora.log").value_or("");
    EXPECT_EQ(journal.find(otherLine), 0u) << journal;
    EXPECT_NE(journal.find("deposit 5 balance 55"), std::string::npos) << journal;
    EXPECT_EQ(ExchangeTotal(ExchangeBytes(s).value_or("")), -5) << "node 3's exchange is its own";
    EXPECT_TRUE(s.ErrorLog().empty()) << ::testing::PrintToString(s.ErrorLog());
  }
}

// Two doors of one caller at once, in two processes, 200 alternating
// deposits and withdrawals each (both net up, into the day's limit), on
// one account file, one exchange file, one journal: every accepted change is
// in the balance and in the exchange total, and no day's limit is passed at
// any moment of the journal's history.
TEST(SameCallerOnTwoNodes, TwoProcessesOfAlternatingChangesLoseNothing) {
  // In memory where it can: the flushes cost nothing there, so that the two
  // doors, whose callers type everything at once, take turns quickly.
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
    ::setenv("TMPDIR", "/dev/shm", 1);
  }
  test::TempDir shared;
  const fs::path dir = shared.path();
  fs::create_directory(dir / "nwork");
  constexpr int kStart = 100;
  {
    Session seed;
    SeedAccounts(seed, {Account("Bo Reed", 5, kToday, 0, 0), Account(kName, kStart, kToday, 0, 0)});
    fs::copy_file(seed.dir() / "tempora.dat", dir / "tempora.dat");
  }
  struct Node {
    int deposit;
    int withdrawal;
  };
  // Both net up, so that the day's deposit limit refuses some deposits
  // however the two interleave.
  const Node nodes[] = {{7, 3}, {6, 2}};
  fs::create_directory(dir / "tempora.int.d");
  for (const char* name : {"main.ans", "main.bbs", "payoff.ans", "payoff.bbs"})
    fs::copy_file(fs::path(TEMPORA_SOURCE_DIR) / "data" / name, dir / name);
  std::vector<pid_t> children;
  for (std::size_t n = 0; n < std::size(nodes); ++n) {
    const Node& node = nodes[n];
    const pid_t child = ::fork();
    if (child == 0) {
      // Both nodes run in the one shared directory, which holds the bank's
      // own files; each has its own configuration and DOOR.SYS.
      const std::string config = "node" + std::to_string(n + 1) + ".cfg";
      Session s(config);
      s.runIn = dir;
      // The other door lets its locks go in real time.
      s.clock.SetRealLockWait(30);
      Caller caller;
      caller.minutesLeft = 9000;
      caller.displayFiles = false;
      Prepare(s, caller);
      std::vector<std::string> doorSys = banktest::DoorSysFor(s, caller);
      doorSys[32] = dir.string();
      doorSys[3] = std::to_string(n + 1);  // each on its own node, with its own intent file
      s.WriteFile("DOOR.SYS", test::CrLfLines(doorSys));
      test::WriteAll(dir / config, test::ConfigText((s.dir() / "DOOR.SYS").string(), "Quill BBS",
                                                    caller.settings));
      std::string typed;
      for (int i = 0; i < 200; ++i) {
        typed += i % 2 == 0 ? "D" + std::to_string(node.deposit) + "\r "
                            : "W" + std::to_string(node.withdrawal) + "\r ";
      }
      s.line.Type(typed + "Q");
      const int code = s.RunProgram();
      // What ended a child early shows in the test's output.
      const std::string errors = test::ReadAll(dir / "ARCHWY.ERR");
      if (!errors.empty()) std::fprintf(stderr, "child: %s\n", errors.c_str());
      ::_exit(code == 0 && errors.empty() ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // The journal in the order the changes were made (each line is appended
  // under the account record's lock, with the change).
  std::ifstream journal(dir / "tempora.log");
  int balance = kStart, deposited = 0, withdrawn = 0, lines = 0;
  for (std::string line; std::getline(journal, line);) {
    SCOPED_TRACE(line);
    ++lines;
    int amount = 0, after = 0;
    char what[16] = {};
    ASSERT_EQ(
        std::sscanf(line.c_str(), "%*s %*s node %*d %15s %d balance %d", what, &amount, &after), 3);
    if (std::string(what) == "deposit") {
      deposited += amount;
      balance += amount;
    } else {
      withdrawn += amount;
      balance -= amount;
    }
    EXPECT_EQ(after, balance);
    // MaxDepositPerDay and MaxWithdrawalPerDay are 60: the net of the day
    // stays within both, and the balance within 0 and 300.
    EXPECT_LE(deposited - withdrawn, 60);
    EXPECT_LE(withdrawn - deposited, 60);
    EXPECT_GE(balance, 0);
    EXPECT_LE(balance, 300);
    if (HasFailure()) return;
  }
  EXPECT_GT(lines, 100);
  EXPECT_LT(lines, 400) << "the limits never refused anything";
  Session reader;
  fs::copy_file(dir / "tempora.dat", reader.dir() / "tempora.dat");
  const std::vector<AccountRecord> accounts = Accounts(reader);
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[1], Account(kName, kStart + deposited - withdrawn, kToday,
                                 deposited - withdrawn, withdrawn - deposited));
  std::ifstream exchange(dir / "nwork/doors.tmp", std::ios::binary);
  const std::string total((std::istreambuf_iterator<char>(exchange)),
                          std::istreambuf_iterator<char>());
  EXPECT_EQ(ExchangeTotal(total), withdrawn - deposited);
  EXPECT_EQ(fs::file_size(dir / "tempora.int"), 0u);
  for (const char* node : {"node1", "node2"}) {
    EXPECT_EQ(fs::file_size(dir / "tempora.int.d" / node), 0u) << node;
  }
}

}  // namespace
}  // namespace tempora::banktest
