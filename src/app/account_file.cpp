#include "app/account_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/fault.h"

namespace tempora {
namespace {

constexpr off_t kRecordSize = static_cast<off_t>(kAccountRecordSize);
// "The whole file" for the record locks: every byte a record can occupy, but
// not the session byte beyond them.
constexpr off_t kRecordsSpan = AccountFile::kSessionLockOffset;
// The append gate: the last byte of that span, past any record. A lookup
// holds it shared, an append exclusively. It lies inside the span that a
// door of the older scheme locked whole for its find-or-create, and that
// ReadAll and ReplaceAll lock, so those exclude an append as before.
constexpr off_t kAppendGateOffset = kRecordsSpan - 1;
// Reads go in blocks of whole records, about 1 MiB each.
constexpr std::size_t kRecordsPerBlock = 18724;
constexpr std::size_t kBlockBytes = kRecordsPerBlock * kAccountRecordSize;

off_t RecordOffset(int recordNumber) {
  if (recordNumber < 1)
    throw Fault(err::IllegalFunctionCall, 0, "record number " + std::to_string(recordNumber));
  return static_cast<off_t>(recordNumber - 1) * kRecordSize;
}

std::span<const std::byte, kAccountRecordSize> RecordAt(const std::vector<std::byte>& block,
                                                        std::size_t index) {
  return std::span<const std::byte, kAccountRecordSize>(block.data() + index * kAccountRecordSize,
                                                        kAccountRecordSize);
}

// Calls visit(recordNumber, bytes) for every whole record from index `from`
// (0-based) to `count` in order until it returns true; returns that record
// number, or 0. The caller holds a lock.
template <typename Visit>
int ScanRecords(int fd, int from, int count, Visit&& visit) {
  // A small file gets a small block: a whole one would be a megabyte to
  // clear (and to keep resident) for a few records.
  std::vector<std::byte> block(
      std::min<std::size_t>(kRecordsPerBlock, static_cast<std::size_t>(count - from)) *
      kAccountRecordSize);
  for (int first = from; first < count; first += static_cast<int>(kRecordsPerBlock)) {
    std::size_t want =
        std::min<std::size_t>(kRecordsPerBlock, static_cast<std::size_t>(count - first));
    std::size_t got = PreadFull(fd, std::span(block.data(), want * kAccountRecordSize),
                                static_cast<off_t>(first) * kRecordSize) /
                      kAccountRecordSize;
    for (std::size_t i = 0; i < got; ++i) {
      if (visit(first + static_cast<int>(i) + 1, RecordAt(block, i)))
        return first + static_cast<int>(i) + 1;
    }
    if (got < want) break;  // the file shrank under a reader without a lock
  }
  return 0;
}

int CountRecords(int fd) {
  off_t length = FileLength(fd);
  off_t count = length / kRecordSize;
  if (count > 0x7FFFFFFF) throw Fault(err::Overflow, 0, "account file too large");
  return static_cast<int>(count);
}

}  // namespace

AccountFile AccountFile::Open(const std::string& path, const LockPatience& patience) {
  AccountFile file(path, OpenOwnedFile(path, O_RDWR | O_CREAT));
  file.patience_ = patience;
  file.sessionLock_.emplace(file.LockRange(LockKind::Shared, kSessionLockOffset, 1));
  file.doorSession_ = true;
  return file;
}

AccountFile AccountFile::OpenForUpdate(const std::string& path) {
  // The session byte is held shared, as a door session holds it: a
  // maintenance rewrite (compact, import) that renumbers records waits for
  // this change to finish, and this change waits for a rewrite under way.
  AccountFile file(path, OpenOwnedFile(path, O_RDWR));
  file.sessionLock_.emplace(file.fd(), LockKind::Shared, kSessionLockOffset, 1);
  return file;
}

AccountFile AccountFile::OpenForReading(const std::string& path) {
  return AccountFile(path, OpenOwnedFile(path, O_RDONLY));
}

AccountFile AccountFile::OpenForMaintenance(const std::string& path, bool create,
                                            const std::function<void()>& onWait) {
  AccountFile file(path, OpenOwnedFile(path, O_RDWR | (create ? O_CREAT : 0)));
  file.sessionLock_ = RangeLock::TryLock(file.fd(), LockKind::Exclusive, kSessionLockOffset, 1);
  if (!file.sessionLock_) {
    if (onWait) onWait();
    file.sessionLock_.emplace(file.fd(), LockKind::Exclusive, kSessionLockOffset, 1);
  }
  return file;
}

AccountFile::Found AccountFile::FindOrCreate(std::string_view userName, std::string_view today) {
  const std::string key = AccountKey(userName);
  std::uint64_t keyHead;
  std::memcpy(&keyHead, key.data(), sizeof keyHead);
  // Record `number`'s name is the caller's (the bytes as the scan read them).
  const auto matches = [&](std::span<const std::byte, kAccountRecordSize> bytes) {
    // Most names differ in their first eight bytes: one word compare settles
    // them before the full 40-byte compare.
    std::uint64_t head;
    std::memcpy(&head, bytes.data(), sizeof head);
    return head == keyHead &&
           std::memcmp(AccountNameField(bytes).data(), key.data(), kAccountNameWidth) == 0;
  };
  const auto scan = [&](int first, int count) {
    return ScanRecords(
        fd(), first, count,
        [&](int, std::span<const std::byte, kAccountRecordSize> bytes) { return matches(bytes); });
  };
  for (;;) {
    Found found;
    int counted = 0;
    {
      // Returning callers are found side by side: the append gate held
      // shared only keeps records from being added under the count. Record
      // changes take no part: a name is written only when a record is added
      // or, by the maintenance tool, while that record's session byte is held
      // (looked at below).
      RangeLock gate = LockRange(LockKind::Shared, kAppendGateOffset, 1);
      counted = CountRecords(fd());
      found.recordNumber = scan(0, counted);
    }
    if (found.recordNumber == 0) {
      // Only the append is exclusive: the gate from the count to the flush,
      // so two nodes never write into the same slot and a torn record cut
      // off again is no other node's. The records added since the scan are
      // looked at again, so two new callers of one name make one record.
      RangeLock gate = LockRange(LockKind::Exclusive, kAppendGateOffset, 1);
      const int count = CountRecords(fd());
      if (count > counted) found.recordNumber = scan(std::min(counted, count), count);
      if (found.recordNumber == 0) {
        // A short tail that does not fill a record is not counted; the new
        // record goes over it.
        found.recordNumber = count + 1;
        found.record = NewAccountRecord(userName, today);
        found.created = true;
        const AccountRecordBytes bytes = EncodeAccountRecord(found.record);
        const off_t lengthBefore = FileLength(fd());
        try {
          PwriteFull(fd(), bytes, RecordOffset(found.recordNumber));
          DataSync(fd());
        } catch (const Fault&) {
          // An append that stopped part-way (a full disk) would leave a
          // torn record at the end of the file: cut it off again.
          [[maybe_unused]] const int ignored = ::ftruncate(fd(), lengthBefore);
          throw;
        }
      }
    }
    if (!doorSession_) {
      if (!found.created) found.record = Read(found.recordNumber);
      return found;
    }
    recordSessionLock_.reset();
    recordSessionLock_ =
        RangeLock::TryLock(fd(), LockKind::Shared, kSessionLockOffset + found.recordNumber, 1);
    if (recordSessionLock_) {
      if (found.created) return found;
      // With the record's session byte held the tool cannot rename or delete
      // it: read now, it is the caller's for the session, or it was changed
      // between the scan and the lock and is looked for again. A change of
      // this record on another node (the same caller twice) holds its lock,
      // and the read does not wait for it: the bytes of a record write that
      // may be under way are only the start's copy, which every change reads
      // again under the record's lock.
      AccountRecordBytes bytes{};
      {
        const std::optional<RangeLock> quiet = RangeLock::TryLock(
            fd(), LockKind::Shared, RecordOffset(found.recordNumber), kRecordSize);
        PreadFull(fd(), bytes, RecordOffset(found.recordNumber));
      }
      if (matches(bytes)) {
        found.record = DecodeAccountRecord(bytes);
        return found;
      }
      recordSessionLock_.reset();
      continue;
    }
    // The maintenance tool is changing this very record. Wait for it, then
    // look again: the record may be gone.
    RangeLock wait = LockRange(LockKind::Shared, kSessionLockOffset + found.recordNumber, 1);
  }
}

AccountFile::LockedRecord AccountFile::Lock(int recordNumber) {
  const off_t offset = RecordOffset(recordNumber);
  return LockedRecord(*this, recordNumber, LockRange(LockKind::Exclusive, offset, kRecordSize));
}

AccountRecord AccountFile::LockedRecord::Read() {
  AccountRecordBytes bytes{};
  PreadFull(file_->fd(), bytes, RecordOffset(recordNumber_));
  return DecodeAccountRecord(bytes);
}

void AccountFile::LockedRecord::Write(const AccountRecord& record) {
  const AccountRecordBytes bytes = EncodeAccountRecord(record);
  PwriteFull(file_->fd(), bytes, RecordOffset(recordNumber_));
}

bool AccountFile::StillAtPath() const {
  struct stat atPath {
  }, open{};
  if (::stat(path_.c_str(), &atPath) != 0) return false;
  if (::fstat(fd(), &open) != 0) return false;
  return atPath.st_dev == open.st_dev && atPath.st_ino == open.st_ino;
}

RangeLock AccountFile::HoldRecordForChange(int recordNumber, const std::function<void()>& onWait) {
  RecordOffset(recordNumber);  // rejects numbers below 1
  const off_t byte = kSessionLockOffset + recordNumber;
  if (std::optional<RangeLock> held = RangeLock::TryLock(fd(), LockKind::Exclusive, byte, 1)) {
    return std::move(*held);
  }
  if (onWait) onWait();
  return RangeLock(fd(), LockKind::Exclusive, byte, 1);
}

void AccountFile::Write(int recordNumber, const AccountRecord& record) {
  const off_t offset = RecordOffset(recordNumber);
  const AccountRecordBytes bytes = EncodeAccountRecord(record);
  {
    RangeLock lock = LockRange(LockKind::Exclusive, offset, kRecordSize);
    PwriteFull(fd(), bytes, offset);
  }
  Flush();
}

void AccountFile::Flush() { DataSync(fd()); }

int AccountFile::RecordCount() { return CountRecords(fd()); }

AccountRecord AccountFile::Read(int recordNumber) {
  const off_t offset = RecordOffset(recordNumber);
  AccountRecordBytes bytes{};
  RangeLock lock = LockRange(LockKind::Shared, offset, kRecordSize);
  PreadFull(fd(), bytes, offset);
  return DecodeAccountRecord(bytes);
}

std::vector<AccountRecord> AccountFile::ReadAll() {
  // A door's wait follows its patience, as its other lock waits do.
  RangeLock lock = LockRange(LockKind::Shared, 0, kRecordsSpan);
  std::vector<AccountRecord> records;
  const int count = CountRecords(fd());
  records.reserve(static_cast<std::size_t>(count));
  ScanRecords(fd(), 0, count, [&](int, std::span<const std::byte, kAccountRecordSize> bytes) {
    records.push_back(DecodeAccountRecord(bytes));
    return false;
  });
  return records;
}

void AccountFile::ReplaceAll(const std::vector<AccountRecord>& records) {
  RangeLock lock(fd(), LockKind::Exclusive, 0, kRecordsSpan);
  std::vector<std::byte> block;
  block.reserve(kBlockBytes);
  off_t offset = 0;
  auto flush = [&] {
    PwriteFull(fd(), block, offset);
    offset += static_cast<off_t>(block.size());
    block.clear();
  };
  for (const AccountRecord& record : records) {
    const AccountRecordBytes bytes = EncodeAccountRecord(record);
    block.insert(block.end(), bytes.begin(), bytes.end());
    if (block.size() >= kBlockBytes) flush();
  }
  flush();
  TruncateFile(fd(), offset, path_ + ": truncate");
  DataSync(fd());
}

}  // namespace tempora
