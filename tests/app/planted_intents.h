#pragma once
// Intent records a killed door leaves, and the planted and garbled ones any
// program of the BBS's user can leave in their place: the table the
// completion must take apart, shared by the in-process tests and the
// account tool's (run as root).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/account_record.h"
#include "app/intent_codec.h"
#include "app/intent_record.h"
#include "app/journal.h"
#include "harness/file_bytes.h"

namespace tempora::intenttest {

namespace fs = std::filesystem;

inline std::string RecordBytes(const AccountRecord& record) {
  const AccountRecordBytes bytes = EncodeAccountRecord(record);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline AccountRecord Account(std::string_view name, int balance, int depositedToday = 0,
                             int withdrawnToday = 0) {
  AccountRecord record = NewAccountRecord(name, "12-26-2026");
  record.balance = static_cast<std::int16_t>(balance);
  record.depositedToday = static_cast<std::int16_t>(depositedToday);
  record.withdrawnToday = static_cast<std::int16_t>(withdrawnToday);
  return record;
}

// The bank every case starts from: Bo Reed in record 1, Ann Lee in record 2.
inline std::vector<AccountRecord> Fixture() {
  return {Account("Bo Reed", 5), Account("Ann Lee", 100)};
}

inline std::string FileOf(const std::vector<AccountRecord>& records) {
  std::string bytes;
  for (const AccountRecord& r : records) bytes += RecordBytes(r);
  return bytes;
}

// A deposit of `amount` into record `number` (holding `before`) on `node`,
// every part of it telling the same story.
inline Intent DepositIntent(int node, std::uint32_t number, const AccountRecord& before, int amount,
                            std::string caller = {}) {
  AccountRecord after = before;
  after.balance = static_cast<std::int16_t>(before.balance + amount);
  after.depositedToday = static_cast<std::int16_t>(before.depositedToday + amount);
  after.withdrawnToday = static_cast<std::int16_t>(before.withdrawnToday - amount);
  JournalEntry entry;
  entry.date = "12-26-2026";
  entry.time = "02:10:00";
  entry.node = node;
  entry.caller =
      caller.empty()
          ? std::string(before.accountName.substr(0, before.accountName.find_last_not_of(' ') + 1))
          : caller;
  entry.what = JournalEvent::Deposit;
  entry.amount = amount;
  entry.balanceAfter = after.balance;
  entry.timeRemainingAfter = 30;
  entry.route = "none";
  Intent intent;
  intent.sequence = 7;
  intent.node = static_cast<std::uint16_t>(node);
  intent.account = AccountPiece{number, RecordBytes(before), RecordBytes(after)};
  intent.journalLine = FormatJournalLine(entry);
  return intent;
}

// Ann Lee's deposit of 10 on node 3, the one a killed door leaves.
inline Intent AnnsDeposit() { return DepositIntent(3, 2, Account("Ann Lee", 100), 10); }

inline void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A record's bytes with its checksum made to fit again, as a planter who
// read the format would write them.
inline std::string Resummed(std::string bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  for (int i = 0; i < 8; ++i)
    bytes[bytes.size() - 8 + i] = static_cast<char>((hash >> (8 * i)) & 0xFF);
  return bytes;
}

// Where a case's outside files live: a file the planter wants emptied, one
// it wants made.
struct Outside {
  fs::path victim;   // an existing file outside the door directory
  fs::path created;  // a path outside it that must not come to exist
};

// What each case leaves in node 3's place, and what must come of it.
struct PlantedCase {
  const char* name;
  // Lays the case out in the door directory `dir` (tempora.dat holds
  // Fixture()); `outside` names files beyond it.
  std::function<void(const fs::path& dir, const Outside& outside)> plant;
  // The accounts after the completion: Fixture() unless the record is good.
  std::vector<AccountRecord> accountsAfter;
  // The completion takes it apart: moved aside, with a journal line.
  bool refused = true;
};

inline fs::path NodeFile(const fs::path& dir, int node = 3) {
  return dir / std::string(kIntentDirectoryName) / ("node" + std::to_string(node));
}

inline void Leave(const fs::path& dir, const std::string& bytes, int node = 3) {
  fs::create_directories(dir / std::string(kIntentDirectoryName));
  test::WriteAll(NodeFile(dir, node), bytes);
}

inline std::vector<PlantedCase> PlantedCases() {
  const std::vector<AccountRecord> fixture = Fixture();
  const auto leave = [](std::function<std::string()> bytes) {
    return [bytes](const fs::path& dir, const Outside&) { Leave(dir, bytes()); };
  };
  return {
      {"a killed door's deposit (completed)",
       leave([] { return EncodeIntent(AnnsDeposit()); }),
       {Account("Bo Reed", 5), Account("Ann Lee", 110, 10, -10)},
       false},
      {"bytes that are no record", leave([] { return std::string("not an intent\n"); }), fixture},
      {"a record cut short", leave([] {
         const std::string full = EncodeIntent(AnnsDeposit());
         return full.substr(0, full.size() - 20);
       }),
       fixture},
      // A byte of the record's "after" date changed, the story still whole:
      // only the checksum tells.
      {"a bad checksum", leave([] {
         std::string bytes = EncodeIntent(AnnsDeposit());
         const std::size_t afterDate = 17 + 4 + 56 + 42;
         bytes[afterDate] = '9';
         return bytes;
       }),
       fixture},
      {"a text length of 4 GB", leave([] {
         std::string bytes = EncodeIntent(AnnsDeposit());
         PutU32(bytes, 17 + 4 + 2 * 56, 0xFFFFFFFFu);
         return Resummed(bytes);
       }),
       fixture},
      {"a record number 2^40 bytes out", leave([] {
         Intent planted = AnnsDeposit();
         planted.account->recordNumber = static_cast<std::uint32_t>((std::uint64_t{1} << 40) / 56);
         return EncodeIntent(planted);
       }),
       fixture},
      {"a record number just past the end", leave([] {
         Intent planted = AnnsDeposit();
         planted.account->recordNumber = 3;
         return EncodeIntent(planted);
       }),
       fixture},
      {"another caller's record", leave([] {
         // Bo Reed's record, with the journal line of Ann's deposit.
         Intent planted = AnnsDeposit();
         planted.account = DepositIntent(3, 1, Account("Bo Reed", 5), 10).account;
         return EncodeIntent(planted);
       }),
       fixture},
      {"a balance of 32000 with a journal line of 10", leave([] {
         Intent planted = AnnsDeposit();
         AccountRecord rich = Account("Ann Lee", 32000, 10, -10);
         planted.account->after = RecordBytes(rich);
         return EncodeIntent(planted);
       }),
       fixture},
      {"stale before bytes",
       leave([] { return EncodeIntent(DepositIntent(3, 2, Account("Ann Lee", 90), 10)); }),
       fixture},
      {"node 5's record in node 3's file",
       leave([] { return EncodeIntent(DepositIntent(5, 2, Account("Ann Lee", 100), 10)); }),
       fixture},
      {"a journal line with a control character", leave([] {
         Intent planted = AnnsDeposit();
         planted.journalLine.insert(planted.journalLine.size() - 1, "\x1b[2J");
         return EncodeIntent(planted);
       }),
       fixture},
      {"a symbolic link to a file outside",
       [](const fs::path& dir, const Outside& outside) {
         fs::create_directories(dir / std::string(kIntentDirectoryName));
         fs::create_symlink(outside.victim, NodeFile(dir));
       },
       fixture},
      {"a link to a file that is not there",
       [](const fs::path& dir, const Outside& outside) {
         fs::create_directories(dir / std::string(kIntentDirectoryName));
         fs::create_symlink(outside.created, NodeFile(dir));
       },
       fixture},
      {"a FIFO",
       [](const fs::path& dir, const Outside&) {
         fs::create_directories(dir / std::string(kIntentDirectoryName));
         ::mkfifo(NodeFile(dir).c_str(), 0666);
       },
       fixture},
      {"a directory",
       [](const fs::path& dir, const Outside&) { fs::create_directories(NodeFile(dir)); }, fixture},
      {"a sparse file of 8 GB",
       [](const fs::path& dir, const Outside&) {
         Leave(dir, EncodeIntent(AnnsDeposit()));
         fs::resize_file(NodeFile(dir), std::uintmax_t{8} << 30);
       },
       fixture},
      {"an older door's record in tempora.int",
       [](const fs::path& dir, const Outside& outside) {
         // Version 2 named its files by path: here the victim.
         std::string old = "TINT\x02";
         old += std::string(9, '\0') + '\x01';
         old += outside.victim.string();
         test::WriteAll(dir / std::string(kIntentFileName), old);
       },
       fixture},
  };
}

}  // namespace tempora::intenttest
