// Several processes on one account file at once, as nodes of a BBS are.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/account_file.h"
#include "app/account_test_support.h"

namespace tempora {
namespace {

constexpr const char* kToday = "06-15-2026";

TEST(AccountFileProcesses, SimultaneousNewCallersEachGetTheirOwnRecord) {
  constexpr int kCallers = 16;
  // A few rounds: the race without the file lock shows up in most of them.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    testing::ScratchDir dir;
    const std::string path = dir.File("tempora.dat");
    testing::Workers workers;
    for (int i = 0; i < kCallers; ++i) {
      workers.Start([&path, i] {
        AccountFile file = AccountFile::Open(path);
        AccountFile::Found found = file.FindOrCreate("Caller " + std::to_string(i), kToday);
        if (!found.created) return false;
        found.record.balance = static_cast<std::int16_t>(100 + i);
        found.record.depositedToday = static_cast<std::int16_t>(100 + i);
        found.record.withdrawnToday = static_cast<std::int16_t>(-100 - i);
        file.Write(found.recordNumber, found.record);
        return true;
      });
    }
    workers.Release();
    ASSERT_EQ(workers.Join(), 0);

    ASSERT_EQ(testing::ReadBytes(path).size(), kCallers * kAccountRecordSize);
    std::map<std::string, AccountRecord> byName;
    for (const AccountRecord& r : AccountFile::OpenForReading(path).ReadAll())
      byName[r.accountName] = r;
    ASSERT_EQ(byName.size(), static_cast<std::size_t>(kCallers));
    for (int i = 0; i < kCallers; ++i) {
      const std::string key = AccountKey("Caller " + std::to_string(i));
      ASSERT_EQ(byName.count(key), 1u) << key;
      const auto amount = static_cast<std::int16_t>(100 + i);
      EXPECT_EQ(byName[key],
                (AccountRecord{key, amount, kToday, amount, static_cast<std::int16_t>(-amount)}));
    }
  }
}

// Two new callers of one name at the same moment on many nodes: the
// lookups run side by side under the shared gate, each finds no record,
// and the append's second look under the exclusive gate makes them one
// record, behind the returning callers already in the file.
TEST(AccountFileProcesses, OneNameStartedOnTwentyNodesAtOnceIsOneRecord) {
  constexpr int kNodes = 20;
  constexpr int kOthers = 3000;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    testing::ScratchDir dir;
    const std::string path = dir.File("tempora.dat");
    std::vector<AccountRecord> others;
    for (int i = 0; i < kOthers; ++i) {
      others.push_back(
          AccountRecord{AccountKey("Other " + std::to_string(i)), 1, "06-14-2026", 0, 0});
    }
    testing::WriteBytes(path, testing::FileOf(others));
    testing::Workers workers;
    for (int i = 0; i < kNodes; ++i) {
      workers.Start([&path] {
        AccountFile file = AccountFile::Open(path);
        return file.FindOrCreate("New Caller", kToday).recordNumber == kOthers + 1;
      });
    }
    workers.Release();
    ASSERT_EQ(workers.Join(), 0);
    EXPECT_EQ(testing::ReadBytes(path).size(), (kOthers + 1) * kAccountRecordSize);
    const std::vector<AccountRecord> all = AccountFile::OpenForReading(path).ReadAll();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kOthers + 1));
    EXPECT_EQ(all.back(), NewAccountRecord("New Caller", kToday));
  }
}

TEST(AccountFileProcesses, TwoSessionsOfOneCallerInTurnLoseNothing) {
  testing::ScratchDir dir;
  const std::string path = dir.File("tempora.dat");
  constexpr int kTurns = 40;
  // Each process runs a session (open, find, deposit, write, close) when it
  // gets the baton, then passes it on.
  int toA[2], toB[2];
  ASSERT_EQ(::pipe(toA), 0);
  ASSERT_EQ(::pipe(toB), 0);
  auto session = [&](int in, int out, int amount) {
    for (int turn = 0; turn < kTurns; ++turn) {
      char baton;
      if (::read(in, &baton, 1) != 1) return false;
      {
        AccountFile file = AccountFile::Open(path);
        AccountFile::Found found = file.FindOrCreate("Shared Caller", kToday);
        if (found.recordNumber != 1) return false;
        found.record.balance = static_cast<std::int16_t>(found.record.balance + amount);
        found.record.depositedToday =
            static_cast<std::int16_t>(found.record.depositedToday + amount);
        file.Write(found.recordNumber, found.record);
      }
      if (::write(out, &baton, 1) != 1) return false;
    }
    return true;
  };
  testing::Workers workers;
  workers.Start([&] { return session(toA[0], toB[1], 1); });
  workers.Start([&] { return session(toB[0], toA[1], 3); });
  workers.Release();
  char baton = 'x';
  ASSERT_EQ(::write(toA[1], &baton, 1), 1);
  // toA[0] stays open here until both are done, so the second process's
  // final pass never writes into a pipe without a reader.
  for (int fd : {toA[1], toB[0], toB[1]}) ::close(fd);
  const int failed = workers.Join();
  ::close(toA[0]);
  ASSERT_EQ(failed, 0);

  AccountFile file = AccountFile::OpenForReading(path);
  ASSERT_EQ(file.RecordCount(), 1);
  const AccountRecord record = file.Read(1);
  EXPECT_EQ(record.balance, kTurns * 4);
  EXPECT_EQ(record.depositedToday, kTurns * 4);
}

}  // namespace
}  // namespace tempora
