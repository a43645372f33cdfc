#include "app/exchange_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "machine/fault.h"
#include "machine/files.h"

namespace tempora {
namespace {

static_assert(exchange_offset::AdjustmentTotal + 2 <= exchange_offset::Flags);
static_assert(exchange_offset::Flags < kExchangeRecordSize);
static_assert(sizeof(ExchangeRecordBytes) == kExchangeRecordSize);

}  // namespace

ExchangeRecordBytes EncodeExchangeRecord(const ExchangeRecord& record) {
  ExchangeRecordBytes bytes = record.raw;
  auto total = static_cast<std::uint16_t>(record.adjustmentTotal);
  bytes[exchange_offset::AdjustmentTotal] = static_cast<std::byte>(total & 0xFF);
  bytes[exchange_offset::AdjustmentTotal + 1] = static_cast<std::byte>(total >> 8);
  bytes[exchange_offset::Flags] = static_cast<std::byte>(record.exchangeFlags);
  return bytes;
}

ExchangeRecord DecodeExchangeRecord(std::span<const std::byte, kExchangeRecordSize> bytes) {
  ExchangeRecord record;
  std::copy(bytes.begin(), bytes.end(), record.raw.begin());
  auto lo = static_cast<unsigned>(bytes[exchange_offset::AdjustmentTotal]);
  auto hi = static_cast<unsigned>(bytes[exchange_offset::AdjustmentTotal + 1]);
  record.adjustmentTotal = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  record.exchangeFlags = static_cast<std::uint8_t>(bytes[exchange_offset::Flags]);
  return record;
}

std::string ExchangeFilePath(std::string_view mainDirPath) {
  std::string path(mainDirPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path + "/nwork/doors.tmp";
}

ExchangeReport::ExchangeReport(const std::string& path, const LockPatience& patience)
    : path_(path), fd_(OpenNamedBbsFile(path, O_RDWR | O_CREAT)) {
  lock_.emplace(fd_.get(), LockKind::Exclusive, 0, static_cast<off_t>(kExchangeRecordSize),
                patience);
  // A new or short file reads as zeros for the bytes it lacks; all 42 bytes
  // are written back.
  lengthBefore_ = FileLength(fd_.get());
  got_ = PreadFull(fd_.get(), bytes_, 0);
}

ExchangeRecordBytes ExchangeReport::BytesAfter(int minutesDelta) const {
  ExchangeRecord record = DecodeExchangeRecord(bytes_);
  const long long total = static_cast<long long>(record.adjustmentTotal) + minutesDelta;
  if (total < std::numeric_limits<std::int16_t>::min() ||
      total > std::numeric_limits<std::int16_t>::max()) {
    throw Fault(err::Overflow, 0, path_ + ": adjustment total out of range");
  }
  record.adjustmentTotal = static_cast<std::int16_t>(total);
  record.exchangeFlags &= static_cast<std::uint8_t>(~kExchangeFlagClearedByDoor);
  return EncodeExchangeRecord(record);
}

ExchangeRecord ExchangeReport::Write(int minutesDelta) {
  const ExchangeRecordBytes after = BytesAfter(minutesDelta);
  ExchangeRecord record = DecodeExchangeRecord(after);
  try {
    PwriteFull(fd_.get(), record.raw, 0);
    // On the disk before the caller is shown the change, like the account
    // record: a power cut after the screen must not take the minutes back.
    DataSync(fd_.get());
  } catch (const Fault&) {
    // A write that stopped part-way (a full disk) would leave a total that
    // is neither the old one nor the new one: put the old bytes back, as far
    // as they reach, before the error ends the session.
    try {
      PwriteFull(fd_.get(), std::span(bytes_).first(got_), 0);
      if (lengthBefore_ < static_cast<off_t>(kExchangeRecordSize)) {
        [[maybe_unused]] const int ignored = ::ftruncate(fd_.get(), lengthBefore_);
      }
    } catch (const Fault&) {
    }
    throw;
  }
  lock_.reset();
  // A failed close can mean the data never got written (NFS); it counts as
  // a failed report.
  fd_.Close();
  return record;
}

ExchangeRecord ReportToExchange(const std::string& path, int minutesDelta,
                                const LockPatience& patience) {
  ExchangeReport report(path, patience);
  return report.Write(minutesDelta);
}

}  // namespace tempora
