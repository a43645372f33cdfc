// The intents of several nodes beside one account file: which ones a change
// must see completed before it goes on, which it leaves to their own doors,
// and the gate that lets a completion run alone.
#include "app/intent_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "harness/file_bytes.h"
#include "harness/temp_dir.h"
#include "machine/files.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

constexpr off_t kRecordSize = 56;

// A bank directory with an account file of four records ('a' to 'd').
struct BankDir {
  test::TempDir dir;
  BankDir() {
    test::WriteAll(accounts(), std::string(kRecordSize, 'a') + std::string(kRecordSize, 'b') +
                                   std::string(kRecordSize, 'c') + std::string(kRecordSize, 'd'));
    fs::create_directory(dir.path() / kIntentDirectoryName);
  }
  fs::path accounts() const { return dir.path() / "tempora.dat"; }
  IntentPlace Place(int node) const { return IntentPlaceBeside(accounts().string(), node); }
  fs::path NodeFile(int node) const { return Place(node).OwnPath(); }
  // Node `node`'s intent file holding `intent`, marked as a door marks it
  // when its change starts (unless the whole machine crashed since).
  void LeaveIntent(int node, const Intent& intent, bool marked = true) const {
    test::WriteAll(NodeFile(node), EncodeIntent(intent));
    if (!marked) return;
    UniqueFd pending =
        OpenFile((dir.path() / kIntentDirectoryName / "pending").string(), O_RDWR | O_CREAT);
    const char mark = 1;
    PwriteFull(pending.get(), std::as_bytes(std::span(&mark, 1)), node);
  }
  std::string Record(int number) const {
    return test::ReadAll(accounts())
        .substr(static_cast<std::size_t>((number - 1) * kRecordSize), kRecordSize);
  }
};

// Record `number` going from its letter to 'x', with a journal line.
Intent ChangeOfRecord(const fs::path& accounts, int number, const fs::path& journal) {
  const char letter = static_cast<char>('a' + number - 1);
  return Intent{7,
                {FilePiece{accounts.string(), (number - 1) * kRecordSize,
                           std::string(kRecordSize, letter), std::string(kRecordSize, 'x')}},
                journal.string(),
                "12-26-2026 02:10:00 node 3 deposit 10 balance 50 caller Ann Lee record " +
                    std::to_string(number) + "\n"};
}

// Another node's intent file, its lock held as by a door that is running.
struct HeldFile {
  explicit HeldFile(const fs::path& path)
      : fd(OpenFile(path.string(), O_RDWR)), lock(fd.get(), LockKind::Exclusive, 0, 0) {}
  UniqueFd fd;
  RangeLock lock;
};

TEST(NodeIntents, AChangeStopsOnlyForTheIntentsItMustSeeCompletedFirst) {
  struct Case {
    const char* name;
    bool ownerRuns;  // node 3's intent file is locked
    int record;      // the record node 3's intent changes; node 1 holds record 2
    bool byAnotherPath;
    bool marked;  // false: left by a door before a crash of the machine
    bool pending;
  };
  const Case cases[] = {
      {"a killed door's change of another record", false, 3, false, true, true},
      {"a killed door's change of the held record", false, 2, false, true, true},
      {"a change under way of another record", true, 3, false, true, false},
      {"a locked intent file naming the held record", true, 2, false, true, true},
      {"the same, the record named by another path", true, 2, true, true, true},
      // The start of every session after the crash looks at every file.
      {"an unmarked file", false, 2, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BankDir bank;
    fs::create_directory_symlink(bank.dir.path(), bank.dir.path() / "link");
    const fs::path named = c.byAnotherPath ? bank.dir.path() / "link/tempora.dat" : bank.accounts();
    bank.LeaveIntent(3, ChangeOfRecord(named, c.record, bank.dir.path() / "tempora.log"), c.marked);
    std::optional<HeldFile> running;
    if (c.ownerRuns) running.emplace(bank.NodeFile(3));

    IntentLog log = IntentLog::Open(bank.Place(1));
    const std::vector<FilePiece> held = {FilePiece{bank.accounts().string(), kRecordSize,
                                                   std::string(kRecordSize, 'b'),
                                                   std::string(kRecordSize, 'y')}};
    if (c.pending) {
      EXPECT_THROW(log.CheckNonePending(held), IntentsPending);
    } else {
      EXPECT_NO_THROW(log.CheckNonePending(held));
    }
    EXPECT_EQ(bank.Record(c.record), std::string(kRecordSize, 'b' + (c.record - 2)))
        << "the look changes nothing";
  }
}

TEST(NodeIntents, AKilledDoorsChangeIsCompletedOnceAndTheChangeRunsAgain) {
  BankDir bank;
  const fs::path journal = bank.dir.path() / "tempora.log";
  const Intent killed = ChangeOfRecord(bank.accounts(), 2, journal);
  bank.LeaveIntent(3, killed);
  // Lines of other nodes came after the killed door's own.
  test::WriteAll(journal, "12-26-2026 02:09:59 node 2 game 1 balance 5 caller Bo\n" +
                              killed.journalLine +
                              "12-26-2026 02:10:01 node 2 game 1 balance 6 caller Bo\n");
  const std::string journalBefore = test::ReadAll(journal);

  int runs = 0;
  WithIntentLog(bank.Place(1), {}, [&](IntentLog& log) {
    ++runs;
    log.CheckNonePending({FilePiece{bank.accounts().string(), kRecordSize,
                                    std::string(kRecordSize, 'x'), std::string(kRecordSize, 'y')}});
    EXPECT_EQ(bank.Record(2), std::string(kRecordSize, 'x')) << "completed before it is read";
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(test::ReadAll(bank.NodeFile(3)), "");
  EXPECT_EQ(test::ReadAll(journal), journalBefore) << "the line was there already";
  EXPECT_EQ(test::ReadAll(bank.NodeFile(1)), "");
}

struct GaveUp {};

LockPatience GiveUpAtOnce() {
  return LockPatience{[](int) { throw GaveUp{}; }};
}

TEST(NodeIntents, TheStartCompletesKilledDoorsChangesOnceNoChangeIsUnderWay) {
  BankDir bank;
  const fs::path journal = bank.dir.path() / "tempora.log";
  const Intent running = ChangeOfRecord(bank.accounts(), 3, journal);
  const Intent killed = ChangeOfRecord(bank.accounts(), 4, journal);
  bank.LeaveIntent(4, killed, false);
  {
    IntentLog node3 = IntentLog::Open(bank.Place(3));
    node3.Begin(running);
    EXPECT_THROW(RecoverIntentsIfAny(bank.Place(1), GiveUpAtOnce()), GaveUp);
    EXPECT_EQ(bank.Record(4), std::string(kRecordSize, 'd')) << "not while node 3 changes";
    // Node 3's door is killed here, its intent written and not cleared.
  }
  EXPECT_TRUE(RecoverIntentsIfAny(bank.Place(1)));
  EXPECT_EQ(bank.Record(3), std::string(kRecordSize, 'x'));
  EXPECT_EQ(bank.Record(4), std::string(kRecordSize, 'x'));
  EXPECT_EQ(test::ReadAll(bank.NodeFile(3)), "");
  EXPECT_EQ(test::ReadAll(bank.NodeFile(4)), "");
  EXPECT_FALSE(RecoverIntentsIfAny(bank.Place(1)));
  const std::string lines = test::ReadAll(journal);
  EXPECT_EQ(lines.size(), running.journalLine.size() + killed.journalLine.size());
  EXPECT_NE(lines.find(running.journalLine), std::string::npos);
  EXPECT_NE(lines.find(killed.journalLine), std::string::npos);
}

TEST(NodeIntents, JournalLineIsAddedUnlessAWholeLineAlreadyHoldsIt) {
  const std::string line = "12-26-2026 02:10:00 node 3 deposit 10 balance 50 caller Ann Lee\n";
  struct Case {
    const char* name;
    std::string journal;
    bool added;
  };
  const Case cases[] = {
      {"missing", "", true},
      {"the last line", "a\n" + line, false},
      {"followed by other nodes' lines", line + "b\n", false},
      {"only as the end of a longer line", "x" + line, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteAll(dir / "tempora.log", c.journal);
    CompleteIntent(Intent{1, {}, dir / "tempora.log", line});
    EXPECT_EQ(test::ReadAll(dir / "tempora.log"), c.added ? c.journal + line : c.journal);
  }
}

TEST(NodeIntents, ACompletionWaitsForTheChangesUnderWayAndTheyForIt) {
  BankDir bank;
  {
    IntentLog change = IntentLog::Open(bank.Place(2));
    EXPECT_THROW(IntentGate::Exclusive(bank.Place(1), GiveUpAtOnce()), GaveUp);
    // Changes of other nodes go on side by side.
    EXPECT_NO_THROW(IntentLog::Open(bank.Place(1), GiveUpAtOnce()));
  }
  const IntentGate alone = IntentGate::Exclusive(bank.Place(1), GiveUpAtOnce());
  EXPECT_THROW(IntentLog::Open(bank.Place(2), GiveUpAtOnce()), GaveUp);
}

}  // namespace
}  // namespace tempora
