#pragma once
// The exchange file doors.tmp in the BBS's "nwork" directory: record 1 (42
// bytes) carries the accumulated minutes by which the caller's time is to
// change. The door adds its changes to it; the BBS applies the total.
//
//   offset width field
//        0     2 adjustmentTotal int16, little-endian
//        2    31 -               kept as read
//       33     1 exchangeFlags   the door clears bit value 2
//       34     8 -               kept as read
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/files.h"

namespace tempora {

inline constexpr std::size_t kExchangeRecordSize = 42;

namespace exchange_offset {
inline constexpr std::size_t AdjustmentTotal = 0;
inline constexpr std::size_t Flags = 33;
}  // namespace exchange_offset

// The flag bit the door clears on every report.
inline constexpr std::uint8_t kExchangeFlagClearedByDoor = 2;

using ExchangeRecordBytes = std::array<std::byte, kExchangeRecordSize>;

struct ExchangeRecord {
  std::int16_t adjustmentTotal = 0;
  std::uint8_t exchangeFlags = 0;
  // The whole 42 bytes as read, so the uninterpreted ones go back unchanged;
  // the encoder overwrites the two fields above into it.
  ExchangeRecordBytes raw{};

  bool operator==(const ExchangeRecord&) const = default;
};

ExchangeRecordBytes EncodeExchangeRecord(const ExchangeRecord& record);
ExchangeRecord DecodeExchangeRecord(std::span<const std::byte, kExchangeRecordSize> bytes);

// The path the door opens: mainDirPath with backslashes turned into "/",
// joined to "nwork/doors.tmp" with exactly one "/" between. An empty
// mainDirPath gives "/nwork/doors.tmp". ("C:\BBS" -> "C:/BBS/nwork/doors.tmp")
std::string ExchangeFilePath(std::string_view mainDirPath);

// One report: opens (creating) the file at `path`, takes an exclusive lock of
// record 1, reads it (missing bytes read as zeros), adds minutesDelta to
// adjustmentTotal, clears flag bit 2, writes all 42 bytes back, flushes them
// to the disk and closes. Returns the record as written.
//
// Throws tempora::Fault (location 0): error 76 (path not found) when the
// directory is missing, the errno's error number otherwise (75 for a
// read-only directory or file), 6 (overflow) when the total would leave
// 16 bits; on overflow the file is left as it was.
ExchangeRecord ReportToExchange(const std::string& path, int minutesDelta,
                                const LockPatience& patience = {});

// The same report in two steps, for a change that another file holds too:
// the constructor opens the file, takes the lock of record 1 and reads it;
// Write adds the change, writes the record, releases the lock and closes.
// The other file is written between the two, so that a door that dies while
// another node holds the record has written neither file, and one that dies
// after has only the few instructions between the two writes to die in.
// Errors as ReportToExchange.
class ExchangeReport {
 public:
  explicit ExchangeReport(const std::string& path, const LockPatience& patience = {});
  ExchangeRecord Write(int minutesDelta);
  // The 42 bytes as read (zeros for what the file lacks), and as Write
  // would leave them; the latter throws Fault 6 as Write does.
  const ExchangeRecordBytes& BytesBefore() const { return bytes_; }
  ExchangeRecordBytes BytesAfter(int minutesDelta) const;

 private:
  std::string path_;
  UniqueFd fd_;
  std::optional<RangeLock> lock_;
  ExchangeRecordBytes bytes_{};
  off_t lengthBefore_ = 0;
  std::size_t got_ = 0;
};

}  // namespace tempora
