// The intents of several nodes beside one account file: which ones a change
// must see completed before it goes on, which it leaves to their own doors,
// the gate that lets a completion run alone, and the planted and garbled
// records a completion must refuse without touching anything they name.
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
#include "planted_intents.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using intenttest::Account;
using intenttest::DepositIntent;
using intenttest::FileOf;
using intenttest::RecordBytes;

// Four callers, one record each.
std::vector<AccountRecord> FourCallers() {
  return {Account("Caller 1", 10), Account("Caller 2", 20), Account("Caller 3", 30),
          Account("Caller 4", 40)};
}

// A bank directory with FourCallers().
struct BankDir {
  test::TempDir dir;
  BankDir() {
    test::WriteAll(accounts(), FileOf(FourCallers()));
    fs::create_directory(dir.path() / kIntentDirectoryName);
  }
  fs::path accounts() const { return dir.path() / "tempora.dat"; }
  fs::path journal() const { return dir.path() / "tempora.log"; }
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
        .substr(static_cast<std::size_t>((number - 1) * kAccountRecordSize), kAccountRecordSize);
  }
};

// Record `number`'s caller deposits 5 on `node`.
Intent ChangeOfRecord(int node, int number) {
  return DepositIntent(node, static_cast<std::uint32_t>(number), FourCallers()[number - 1], 5);
}

std::string After(const Intent& intent) { return intent.account->after; }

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
    bool marked;     // false: left by a door before a crash of the machine
    bool pending;
  };
  const Case cases[] = {
      {"a killed door's change of another record", false, 3, true, true},
      {"a killed door's change of the held record", false, 2, true, true},
      {"a change under way of another record", true, 3, true, false},
      {"a locked intent file naming the held record", true, 2, true, true},
      // The start of every session after the crash looks at every file.
      {"an unmarked file", false, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BankDir bank;
    bank.LeaveIntent(3, ChangeOfRecord(3, c.record), c.marked);
    std::optional<HeldFile> running;
    if (c.ownerRuns) running.emplace(bank.NodeFile(3));

    IntentLog log = IntentLog::Open(bank.Place(1));
    const Intent held = ChangeOfRecord(1, 2);
    if (c.pending) {
      EXPECT_THROW(log.CheckNonePending(held), IntentsPending);
    } else {
      EXPECT_NO_THROW(log.CheckNonePending(held));
    }
    EXPECT_EQ(bank.Record(c.record), RecordBytes(FourCallers()[c.record - 1]))
        << "the look changes nothing";
  }
}

TEST(NodeIntents, AKilledDoorsChangeIsCompletedOnceAndTheChangeRunsAgain) {
  BankDir bank;
  const Intent killed = ChangeOfRecord(3, 2);
  bank.LeaveIntent(3, killed);
  // Lines of other nodes came after the killed door's own.
  const std::string other = "12-26-2026 02:09:59 node 2 game 1 balance 5 caller Bo\n";
  test::WriteAll(bank.journal(), other + killed.journalLine + other);

  int runs = 0;
  WithIntentLog(bank.Place(1), {}, [&](IntentLog& log) {
    ++runs;
    log.CheckNonePending(ChangeOfRecord(1, 2));
    EXPECT_EQ(bank.Record(2), After(killed)) << "completed before it is read";
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(test::ReadAll(bank.NodeFile(3)), "");
  const std::string journal = test::ReadAll(bank.journal());
  EXPECT_EQ(journal.substr(0, 2 * other.size() + killed.journalLine.size()),
            other + killed.journalLine + other)
      << "the line was there already";
  EXPECT_NE(journal.find(" node 3 intent completed sequence 7\n"), std::string::npos) << journal;
  EXPECT_EQ(test::ReadAll(bank.NodeFile(1)), "");
}

struct GaveUp {};

LockPatience GiveUpAtOnce() {
  return LockPatience{[](int) { throw GaveUp{}; }};
}

TEST(NodeIntents, TheStartCompletesKilledDoorsChangesOnceNoChangeIsUnderWay) {
  BankDir bank;
  const Intent running = ChangeOfRecord(3, 3);
  const Intent killed = ChangeOfRecord(4, 4);
  bank.LeaveIntent(4, killed, false);
  {
    IntentLog node3 = IntentLog::Open(bank.Place(3));
    node3.Begin(running);
    EXPECT_THROW(RecoverIntentsIfAny(bank.Place(1), GiveUpAtOnce()), GaveUp);
    EXPECT_EQ(bank.Record(4), RecordBytes(FourCallers()[3])) << "not while node 3 changes";
    // Node 3's door is killed here, its intent written and not cleared.
  }
  EXPECT_TRUE(RecoverIntentsIfAny(bank.Place(1)));
  EXPECT_EQ(bank.Record(3), After(running));
  EXPECT_EQ(bank.Record(4), After(killed));
  EXPECT_EQ(test::ReadAll(bank.NodeFile(3)), "");
  EXPECT_EQ(test::ReadAll(bank.NodeFile(4)), "");
  EXPECT_FALSE(RecoverIntentsIfAny(bank.Place(1)));
  const std::vector<JournalEntry> entries = ParseJournal(test::ReadAll(bank.journal()));
  ASSERT_EQ(entries.size(), 2u) << "each change once; the completion's own lines are no events";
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
    AppendJournalLineOnce(dir / "tempora.log", line);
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

// A state appended after the record: a door killed in the middle of the
// append leaves the state before it, never a record that fails as a whole.
TEST(IntentCodec, AStateCutShortLeavesTheOneBeforeIt) {
  Intent intent = ChangeOfRecord(1, 2);
  intent.route = RoutePart::ReplacedDoorSys;
  const std::string record = EncodeIntent(intent);
  const std::string renaming = EncodeIntentState(record, IntentState::Renaming, "DOOR.SYS.new.x1");
  const std::string delivered = EncodeIntentState(record, IntentState::Delivered);
  const std::string all = record + renaming + delivered;
  for (std::size_t cut = record.size(); cut <= all.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const DecodedIntent decoded = DecodeIntent(std::string_view(all).substr(0, cut));
    ASSERT_TRUE(decoded.intent) << decoded.refusal;
    const IntentState expected = cut == all.size()                        ? IntentState::Delivered
                                 : cut >= record.size() + renaming.size() ? IntentState::Renaming
                                                                          : IntentState::Begun;
    EXPECT_EQ(decoded.intent->state, expected);
    if (expected != IntentState::Begun) {
      EXPECT_EQ(decoded.intent->renamingFrom, "DOOR.SYS.new.x1");
    }
  }
  // Another record's state does not belong to this one.
  Intent other = intent;
  other.sequence = 8;
  const std::string foreign = EncodeIntentState(EncodeIntent(other), IntentState::Delivered);
  EXPECT_EQ(DecodeIntent(record + foreign).intent->state, IntentState::Begun);
  // Every field comes back.
  Intent exec = ChangeOfRecord(1, 2);
  exec.route = RoutePart::Exec;
  exec.exec = ExecRun{-5, -5, 2, "Ann Lee", "/bbs/node1/DOOR.SYS", "12@01-04-2027T04:00:00"};
  EXPECT_EQ(DecodeIntent(EncodeIntent(exec)).intent, exec);
}

// The planted and garbled records, completed by node 1's session: nothing
// outside the door's files changes, no balance changes without a journal
// line, a refused record is kept aside with its journal line, and every
// node can make its next change.
TEST(PlantedIntents, EachIsCompletedOrRefusedWithoutReachingPastTheDoorsFiles) {
  for (const intenttest::PlantedCase& c : intenttest::PlantedCases()) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::TempDir away;
    const intenttest::Outside outside{away.path() / "victim", away.path() / "made"};
    test::WriteAll(outside.victim, "secret\n");
    const fs::path accounts = dir.path() / "tempora.dat";
    test::WriteAll(accounts, FileOf(intenttest::Fixture()));
    c.plant(dir.path(), outside);

    const IntentPlace place = IntentPlaceBeside(accounts.string(), 1);
    EXPECT_NO_THROW(RecoverIntentsIfAny(place));

    EXPECT_EQ(test::ReadAll(accounts), FileOf(c.accountsAfter));
    EXPECT_EQ(test::ReadAll(outside.victim), "secret\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside.created)));
    const std::string journal = test::ReadAll(dir.path() / "tempora.log");
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(dir.path() / kIntentDirectoryName)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(kRefusedIntentPrefix)) aside.push_back(name);
    }
    if (c.refused) {
      EXPECT_EQ(aside.size(), 1u) << "kept for the sysop";
      EXPECT_NE(journal.find(" intent refused: "), std::string::npos) << journal;
      EXPECT_TRUE(ParseJournal(journal).empty()) << journal;
    } else {
      EXPECT_TRUE(aside.empty());
      EXPECT_EQ(ParseJournal(journal).size(), 1u) << journal;
      EXPECT_NE(journal.find(" intent completed "), std::string::npos) << journal;
    }
    // Nothing is left for a change to stop at, on any node.
    EXPECT_FALSE(RecoverIntentsIfAny(place));
    for (int node : {1, 3}) {
      IntentLog log = IntentLog::Open(IntentPlaceBeside(accounts.string(), node));
      EXPECT_NO_THROW(log.CheckNonePending(DepositIntent(node, 2, Account("Ann Lee", 1), 1)));
    }
  }
}

// A name far longer than any 16-bit length (a drop file may give one of up
// to a megabyte): its journal line and its intent are recovered whole.
TEST(NodeIntents, AChangeOfACallerWithAHugeNameIsCompleted) {
  for (const std::size_t length : {std::size_t{70000}, std::size_t{1} << 20}) {
    SCOPED_TRACE(length);
    BankDir bank;
    const std::string name = "Caller 2" + std::string(length - 8, 'x');
    // Record 2 is this caller's (the first 40 bytes of the name).
    const AccountRecord longNamed = Account(name, 20);
    const std::string bytes = RecordBytes(longNamed);
    UniqueFd fd = OpenFile(bank.accounts().string(), O_RDWR);
    PwriteFull(fd.get(), std::as_bytes(std::span(bytes)), kAccountRecordSize);
    const Intent killed = DepositIntent(3, 2, longNamed, 5, name);
    ASSERT_GT(killed.journalLine.size(), length);
    bank.LeaveIntent(3, killed);
    EXPECT_TRUE(RecoverIntentsIfAny(bank.Place(1)));
    EXPECT_EQ(bank.Record(2), After(killed));
    const std::vector<JournalEntry> entries = ParseJournal(test::ReadAll(bank.journal()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].caller, name);
  }
}

// The two checks no planted record may pass: with the checksum or the
// "before" comparison left out, these two would be applied.
TEST(PlantedIntents, TheChecksumAndTheBeforeBytesAreWhatRefuseTheseTwo) {
  for (const char* name : {"a bad checksum", "stale before bytes"}) {
    SCOPED_TRACE(name);
    for (const intenttest::PlantedCase& c : intenttest::PlantedCases()) {
      if (c.name != std::string(name)) continue;
      test::TempDir dir;
      const fs::path accounts = dir.path() / "tempora.dat";
      test::WriteAll(accounts, FileOf(intenttest::Fixture()));
      c.plant(dir.path(), {});
      const std::string bytes = test::ReadAll(intenttest::NodeFile(dir.path()));
      const DecodedIntent decoded = DecodeIntent(bytes);
      if (name == std::string("a bad checksum")) {
        EXPECT_EQ(decoded.refusal, "checksum does not match");
      } else {
        ASSERT_TRUE(decoded.intent) << "well formed: only the stored bytes tell";
      }
      RecoverIntents(IntentPlaceBeside(accounts.string(), 1));
      EXPECT_EQ(test::ReadAll(accounts), FileOf(intenttest::Fixture()));
    }
  }
}

}  // namespace
}  // namespace tempora
