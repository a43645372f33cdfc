/*
 * Checks how an account file finds, adds, rewrites and locks its fixed 56-byte records. Tests put
 * raw bytes into a scratch directory, open the file through one of its entry points, then compare
 * records or whole file contents. Record numbers count from 1, so record n starts at byte (n - 1)
 * * 56. The locking tests hold a session or a record through one AccountFile while another
 * competes for it. Where a competitor has to block, it runs under std::async, and the holder is
 * released before its result is collected.
 */
#include "app/account_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/account_test_support.h"
#include "machine/fault.h"

namespace tempora {
namespace {

using testing::FileOf;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr const char* kToday = "06-15-2026";

// Dated the day before kToday with nonzero day counters, so a match that comes back equal to this
// record also proves that FindOrCreate neither restamps the date nor clears the counters.
AccountRecord Account(std::string_view name, std::int16_t balance) {
  return AccountRecord{AccountKey(name), balance, "06-14-2026", 5, -5};
}

// Each row gives the file's content, the caller and the expected slot. A partial record at the end
// does not count as a slot: two records plus 8 bytes make 120 bytes, the new caller becomes record
// 3 at byte 112, and the file ends at 168. A lookup that matches leaves the tail alone, so 168 +
// 30 stays 198.
TEST(AccountFile, FindOrCreatePlacesTheCallerAsTheFileSays) {
  struct Case {
    const char* name;
    // Separates a missing file from an existing one of zero length; both have empty content and
    // must end with one 56-byte record.
    bool exists;
    std::vector<std::byte> content;
    std::string userName;
    AccountFile::Found expected;
    std::size_t lengthAfter;
  };
  const std::vector<AccountRecord> three = {Account("Ann", 1), Account("Bob", 2), Account("Cy", 3)};
  const Case cases[] = {
      {"missing file", false, {}, "Dee", {1, NewAccountRecord("Dee", kToday), true}, 56},
      {"empty file", true, {}, "Dee", {1, NewAccountRecord("Dee", kToday), true}, 56},
      {"three others", true, FileOf(three), "Dee", {4, NewAccountRecord("Dee", kToday), true}, 224},
      {"match in the middle", true, FileOf(three), "Bob", {2, Account("Bob", 2), false}, 168},
      {"damaged tail of 8 bytes",
       true,
       FileOf({Account("Ann", 1), Account("Bob", 2)}, 8),
       "Dee",
       {3, NewAccountRecord("Dee", kToday), true},
       168},
      {"match before a damaged tail",
       true,
       FileOf(three, 30),
       "Cy",
       {3, Account("Cy", 3), false},
       198},
      {"case differs: new account",
       true,
       FileOf(three),
       "ann",
       {4, NewAccountRecord("ann", kToday), true},
       224},
      {"first 40 agree: same account",
       true,
       FileOf({Account(std::string(40, 'L'), 9)}),
       std::string(40, 'L') + "onger",
       {1, Account(std::string(40, 'L'), 9), false},
       56},
      {"first of two duplicates wins",
       true,
       FileOf({Account("Ann", 1), Account("Ann", 2)}),
       "Ann",
       {1, Account("Ann", 1), false},
       112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("tempora.dat");
    if (c.exists) WriteBytes(path, c.content);

    AccountFile file = AccountFile::Open(path);
    EXPECT_EQ(file.FindOrCreate(c.userName, kToday), c.expected);

    const std::vector<std::byte> after = ReadBytes(path);
    // Stops the test on a wrong length, because the comparison below walks `after` up to the
    // caller's slot and would run past the end of a shorter file.
    ASSERT_EQ(after.size(), c.lengthAfter);
    // Records before the caller's slot are untouched; a created record is in
    // the file as returned.
    const std::size_t slot = static_cast<std::size_t>(c.expected.recordNumber - 1) * 56;
    // For the 8-byte tail the slot starts at 112 of 120 old bytes, so the tail, which the new
    // record overwrites, is left out of the comparison. For a missing or empty file the range is
    // empty.
    EXPECT_TRUE(std::equal(after.begin(),
                           after.begin() + static_cast<long>(std::min(slot, c.content.size())),
                           c.content.begin()));
    if (c.expected.created) {
      EXPECT_EQ(file.Read(c.expected.recordNumber), c.expected.record);
    }
  }
}

// The numbers looked up sit on both sides of multiples of 18724, the count of whole 56-byte
// records that fit in 1048576 bytes: 18724 and 18725, then 37448 and 37449. A search that lost or
// repeated a record at such a boundary would return a wrong number or add a new account.
TEST(AccountFile, SearchCrossesReadBlocks) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  std::vector<AccountRecord> records;
  // Names are unique, so each lookup has one right answer. Balances above 32767 wrap in the 16-bit
  // field: record 40000 holds 39999 - 65536 = -25537. Names count from 0 and records from 1, hence
  // the `number - 1` below.
  for (int i = 0; i < 40000; ++i)
    records.push_back(Account("Caller " + std::to_string(i), static_cast<std::int16_t>(i)));
  WriteBytes(path, FileOf(records));

  AccountFile file = AccountFile::Open(path);
  for (int number : {1, 18724, 18725, 18726, 37448, 37449, 40000}) {
    SCOPED_TRACE(number);
    const AccountFile::Found found =
        file.FindOrCreate("Caller " + std::to_string(number - 1), kToday);
    EXPECT_EQ(found.recordNumber, number);
    EXPECT_EQ(found.record, records[static_cast<std::size_t>(number - 1)]);
  }
  EXPECT_EQ(file.FindOrCreate("Nobody", kToday).recordNumber, 40001);
  EXPECT_EQ(file.RecordCount(), 40001);
}

TEST(AccountFile, WriteReplacesExactlyItsRecord) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  // Three records and an 11-byte partial one, 179 bytes in all. Comparing the whole file
  // afterwards shows that the write touched neither the neighbours nor the tail and did not change
  // the length.
  const std::vector<std::byte> before =
      FileOf({Account("Ann", 1), Account("Bob", 2), Account("Cy", 3)}, 11);
  WriteBytes(path, before);

  AccountFile file = AccountFile::Open(path);
  AccountRecord bob = file.FindOrCreate("Bob", kToday).record;
  bob.balance = 250;
  file.Write(2, bob);

  std::vector<std::byte> expected = before;
  const AccountRecordBytes bobBytes = EncodeAccountRecord(bob);
  // Record 2 occupies bytes 56 to 111.
  std::copy(bobBytes.begin(), bobBytes.end(), expected.begin() + 56);
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(AccountFile::Open(path).FindOrCreate("Bob", kToday).record, bob);
}

// RollOverDay changes only the record in memory: the balance of 40 stays, the date becomes today
// and both counters become 0. Until Write runs, the file still holds yesterday's record, so a
// caller who leaves out the write loses the rollover.
TEST(AccountFile, RollOverDayReachesTheFileOnlyWithTheNextWrite) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  AccountRecord yesterday{AccountKey("Ann"), 40, "06-14-2026", 30, -30};
  WriteBytes(path, FileOf({yesterday}));

  AccountFile file = AccountFile::Open(path);
  AccountFile::Found found = file.FindOrCreate("Ann", kToday);
  RollOverDay(found.record, kToday);
  EXPECT_EQ(found.record, (AccountRecord{AccountKey("Ann"), 40, kToday, 0, 0}));
  EXPECT_EQ(file.Read(1), yesterday);
  file.Write(found.recordNumber, found.record);
  EXPECT_EQ(file.Read(1), found.record);
}

TEST(AccountFile, OpenFailuresAreFaults) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string path;
    int errorNumber;
  };
  std::filesystem::create_directory(dir.path() / "a-directory");
  const Case cases[] = {
      {"missing directory", dir.File("no-such-dir/tempora.dat"), err::PathNotFound},
      {"path is a directory", dir.File("a-directory"), err::PathFileAccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      AccountFile::Open(c.path);
      // Reached only when the open succeeds. It records a failure without throwing, so the handler
      // below cannot swallow it.
      ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.errorNumber(), c.errorNumber);
      EXPECT_EQ(fault.location(), 0);
    }
  }
}

TEST(AccountFile, ReadOnlyFileFaultsOnOpen) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  WriteBytes(path, FileOf({Account("Ann", 1)}));
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(path.c_str(), 0444);
  // The child's exit status carries the result: 0 if the open succeeded, otherwise the fault's
  // number. The helper's own failures use 200 to 202. The directory was made searchable for other
  // users beforehand, so that the refusal comes from the file's mode and not from the path.
  const int result = testing::RunUnprivileged([&] {
    try {
      AccountFile::Open(path);
      return 0;
    } catch (const Fault& fault) {
      return fault.errorNumber();
    }
  });
  EXPECT_EQ(result, err::PathFileAccess);
}

TEST(AccountFile, MaintenanceWaitsForOpenSessions) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  // Held in an optional so that the test can end the session, and with it the session's locks, at
  // a chosen moment.
  std::optional<AccountFile> session(AccountFile::Open(path));
  session->FindOrCreate("Ann", kToday);

  std::promise<void> waiting;
  std::future<void> waited = waiting.get_future();
  // std::launch::async forces a real thread; a deferred task would not run before get(), and the
  // wait for the promise would never return. The callback may run only once, since a second
  // set_value throws.
  auto maintenance = std::async(std::launch::async, [&] {
    AccountFile file = AccountFile::OpenForMaintenance(path, false, [&] { waiting.set_value(); });
    return file.ReadAll().size();
  });
  waited.wait();  // the maintenance open saw the session and is blocked
  EXPECT_EQ(maintenance.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  session.reset();
  EXPECT_EQ(maintenance.get(), 1u);

  // With no session the maintenance open goes through without waiting.
  bool waitedAgain = false;
  AccountFile::OpenForMaintenance(path, false, [&] { waitedAgain = true; });
  EXPECT_FALSE(waitedAgain);
}

// A session blocks changes to its own caller's record and no others: with Bob on, record 1 is
// locked at once, while record 2 has to wait until his session ends.
TEST(AccountFile, RecordChangesWaitOnlyForThatCallersSession) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  WriteBytes(path, FileOf({Account("Ann", 1), Account("Bob", 2)}));
  std::optional<AccountFile> bobSession(AccountFile::Open(path));
  ASSERT_EQ(bobSession->FindOrCreate("Bob", kToday).recordNumber, 2);

  AccountFile tool = AccountFile::OpenForUpdate(path);
  bool waitedForAnn = false;
  {
    RangeLock ann = tool.HoldRecordForChange(1, [&] { waitedForAnn = true; });
  }
  EXPECT_FALSE(waitedForAnn);

  std::promise<void> waiting;
  std::future<void> waited = waiting.get_future();
  auto change = std::async(std::launch::async, [&] {
    RangeLock bob = tool.HoldRecordForChange(2, [&] { waiting.set_value(); });
    // Read after the lock is granted, so that the change starts from the record as the session
    // left it.
    AccountRecord record = tool.Read(2);
    record.balance = 99;
    tool.Write(2, record);
  });
  waited.wait();
  EXPECT_EQ(change.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  bobSession.reset();
  // Waits for the thread to finish its write and drop the lock before the file is read again.
  change.get();
  EXPECT_EQ(AccountFile::Open(path).FindOrCreate("Bob", kToday).record.balance, 99);
}

// Another node's change holds its record's lock (for as long as a route's
// program runs) and another start holds the append gate shared: neither a
// returning nor a new caller's start waits for them.
TEST(AccountFile, StartsWaitForNoOtherCallersChangeNorForEachOther) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  WriteBytes(path, FileOf({Account("Ann", 1), Account("Bob", 2)}));
  AccountFile otherNode = AccountFile::Open(path);
  ASSERT_EQ(otherNode.FindOrCreate("Bob", kToday).recordNumber, 2);
  AccountFile::LockedRecord change = otherNode.Lock(2);
  // A separate open stands in for the other start. The waits expected below depend on locks taken
  // through different opens conflicting even within one process.
  UniqueFd lookup = OpenFile(path, O_RDONLY);
  RangeLock lookingUp(lookup.get(), LockKind::Shared, AccountFile::kSessionLockOffset - 1, 1);

  int waits = 0;
  // Counts a wait and throws at once, so an unexpected wait fails the test instead of hanging it.
  const LockPatience noWait{[&](int) {
    ++waits;
    throw std::runtime_error("waited");
  }};
  AccountFile ann = AccountFile::Open(path, noWait);
  const AccountFile::Found found = ann.FindOrCreate("Ann", kToday);
  EXPECT_EQ(found.recordNumber, 1);
  EXPECT_EQ(found.record.balance, 1);
  EXPECT_EQ(waits, 0);

  // Bob's own second session reads his record without waiting for the
  // change either (every change reads it again under its lock).
  AccountFile bob = AccountFile::Open(path, noWait);
  EXPECT_EQ(bob.FindOrCreate("Bob", kToday).record.balance, 2);
  EXPECT_EQ(waits, 0);

  // A new caller's append waits for the lookups under way, and only for
  // them.
  AccountFile carl = AccountFile::Open(path, noWait);
  EXPECT_THROW(carl.FindOrCreate("Carl", kToday), std::runtime_error);
  EXPECT_EQ(waits, 1);
  { RangeLock released = std::move(lookingUp); }
  // The gate was released when the lock moved into the scoped object was destroyed. Number 3 shows
  // that the refused attempt added no record, and that the same AccountFile can try again after
  // the exception.
  EXPECT_EQ(carl.FindOrCreate("Carl", kToday).recordNumber, 3);
  EXPECT_EQ(waits, 1);
}

// Unlike the record lock in the test above, HoldRecordForChange keeps that caller's session from
// starting. The session must return the balance written during the hold: 42, not the 1 it would
// have if it had read the record before waiting.
TEST(AccountFile, SessionStartWaitsWhileItsRecordIsBeingChanged) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  WriteBytes(path, FileOf({Account("Ann", 1)}));
  AccountFile tool = AccountFile::OpenForUpdate(path);
  std::optional<RangeLock> held(tool.HoldRecordForChange(1));

  auto session = std::async(std::launch::async, [&] {
    AccountFile door = AccountFile::Open(path);
    return door.FindOrCreate("Ann", kToday).record.balance;
  });
  // The session cannot finish its start while the record is held; the change
  // it then sees is the tool's.
  EXPECT_EQ(session.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  AccountRecord ann = tool.Read(1);
  ann.balance = 42;
  tool.Write(1, ann);
  // Released only after the write; dropping it earlier could let the session start with the old
  // balance.
  held.reset();
  EXPECT_EQ(session.get(), 42);
}

// Goes from three records and a 20-byte tail, 188 bytes, to two records in the order given, 112
// bytes. Comparing whole contents would expose leftovers of the longer file.
TEST(AccountFile, ReplaceAllRewritesAndTruncates) {
  ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  WriteBytes(path, FileOf({Account("Ann", 1), Account("Bob", 2), Account("Cy", 3)}, 20));
  AccountFile file = AccountFile::OpenForMaintenance(path, false);
  const std::vector<AccountRecord> kept = {Account("Cy", 3), Account("Ann", 1)};
  file.ReplaceAll(kept);
  EXPECT_EQ(ReadBytes(path), FileOf(kept));
  EXPECT_EQ(file.ReadAll(), kept);
}

}  // namespace
}  // namespace tempora
