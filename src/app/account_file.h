#pragma once
// The account file tempora.dat: a flat run of 56-byte records, numbered from
// 1, no header. The record count is the file length / 56, rounded down; a
// short, damaged tail is not counted and the next new record is written over
// it.
//
// All nodes share the file. Find-or-create looks for a returning caller with
// the append gate (a byte past the records) held shared, so every node's
// start searches at once and none waits for another node's change of a
// record; only a new caller's append holds the gate exclusively, from a
// second look at the records added meanwhile to the appended record's flush,
// so two nodes never append into the same slot and two new callers of one
// name make one record. Every record write holds a lock of its 56 bytes and
// returns only once the data has reached the disk (fdatasync).
// Locks are open-file-description fcntl locks where the system has them, so
// two AccountFile objects in one process exclude each other too.
//
// A door keeps its AccountFile open for the whole session and, while it does,
// holds shared locks of two bytes far past any record: the session byte
// (kSessionLockOffset) and its record's byte (kSessionLockOffset + record
// number). The maintenance tool takes a record's byte exclusively before it
// changes or deletes that record, so it waits for that caller's session only;
// it takes the session byte exclusively before it moves records (compact,
// import), so it waits until no session has the file open. A door never
// waits for one of those bytes while it holds a record lock, so the two
// cannot deadlock.
//
// A change of a record (LockedRecord) holds that record's lock from the read
// to the write, so two sessions of one caller (two nodes, or two names that
// share their first 40 characters) each change what the other stored.
//
// A door's waits for locks follow its LockPatience: they look at the
// caller's line and give up after a while, so a stopped process that holds
// a lock cannot hold every node.
//
// Failures throw tempora::Fault with the run-time error number of the errno
// and location 0.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/account_record.h"
#include "machine/files.h"

namespace tempora {

class AccountFile {
 public:
  // The byte a door session holds shared while it has the file open; the
  // bytes after it stand for the records (kSessionLockOffset + number).
  static constexpr off_t kSessionLockOffset = off_t{1} << 40;

  // For a door session: opens `path` for reading and writing, creating it
  // empty when missing, and holds the shared session lock until destroyed.
  static AccountFile Open(const std::string& path, const LockPatience& patience = {});

  // For reading only (listings, exports, checks): no session lock; the reads
  // take their own shared locks. The file must exist.
  static AccountFile OpenForReading(const std::string& path);

  // For changing single records in place while doors run: reading and
  // writing, the session byte held shared (as a door session holds it), so
  // no maintenance rewrite runs meanwhile; see HoldRecordForChange.
  static AccountFile OpenForUpdate(const std::string& path);

  // For maintenance that may move or rewrite records: opens for reading and
  // writing (creating when `create`), then takes the session byte
  // exclusively. When a door session holds it, `onWait` is called once and
  // the open blocks until every session has closed the file.
  static AccountFile OpenForMaintenance(const std::string& path, bool create,
                                        const std::function<void()>& onWait = {});

  AccountFile(AccountFile&&) noexcept = default;
  AccountFile& operator=(AccountFile&&) noexcept = default;

  struct Found {
    int recordNumber = 0;  // 1-based
    AccountRecord record;
    bool created = false;  // true when the record was appended just now
    bool operator==(const Found&) const = default;
  };

  // The first record whose 40-byte name equals AccountKey(userName) byte for
  // byte; when none does, a NewAccountRecord(userName, today) written at once
  // as record count + 1.
  Found FindOrCreate(std::string_view userName, std::string_view today);

  // Writes the whole record at `recordNumber` (1-based) under its lock,
  // flushed to disk.
  void Write(int recordNumber, const AccountRecord& record);
  // Flushes what was written to disk (LockedRecord::Write).
  void Flush();

  // A record held for a change: its 56 bytes locked exclusively until
  // destroyed, read and written without taking the lock again.
  class LockedRecord {
   public:
    AccountRecord Read();
    // Written under the held lock, not yet flushed (Flush).
    void Write(const AccountRecord& record);
    int recordNumber() const { return recordNumber_; }

   private:
    friend class AccountFile;
    LockedRecord(AccountFile& file, int recordNumber, RangeLock lock)
        : file_(&file), recordNumber_(recordNumber), lock_(std::move(lock)) {}
    AccountFile* file_;
    int recordNumber_;
    RangeLock lock_;
  };
  LockedRecord Lock(int recordNumber);

  // True while `path` still names the file this object has open: false once
  // it has been removed or replaced (renamed over, restored from a backup).
  bool StillAtPath() const;

  // Takes record `recordNumber`'s session byte exclusively: when a door
  // session of that record holds it, calls `onWait` once and blocks until the
  // session ends. Take it before reading the record to change it.
  RangeLock HoldRecordForChange(int recordNumber, const std::function<void()>& onWait = {});

  // Number of whole records in the file now.
  int RecordCount();

  // Record `recordNumber` (1-based) as it is in the file now; bytes past the
  // end of the file read as zeros.
  AccountRecord Read(int recordNumber);

  // Every whole record, read in large blocks under a shared lock of the file.
  std::vector<AccountRecord> ReadAll();

  // Replaces the whole content with `records` under an exclusive lock of the
  // file (for the maintenance tool: delete, compact, import). Flushed before
  // returning.
  void ReplaceAll(const std::vector<AccountRecord>& records);

  const std::string& path() const { return path_; }
  int fd() const { return fd_.get(); }

 private:
  AccountFile(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  RangeLock LockRange(LockKind kind, off_t start, off_t length) {
    return RangeLock(fd(), kind, start, length, patience_);
  }

  std::string path_;
  UniqueFd fd_;
  LockPatience patience_;
  // Declared after fd_ so that they are released before the descriptor
  // closes.
  std::optional<RangeLock> sessionLock_;
  std::optional<RangeLock> recordSessionLock_;
  bool doorSession_ = false;
};

}  // namespace tempora
