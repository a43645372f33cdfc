#pragma once
// One caller's account as it sits in tempora.dat: a fixed 56-byte record,
// little-endian integers, blank-padded texts. Pure encode/decode; the file
// layer is account_file.h.
//
//   offset width field
//        0    40 accountName     blank-padded, cut to 40
//       40     2 balance         int16, banked minutes
//       42    10 lastDate        "mm-dd-yyyy", the day of the two counters
//       52     2 depositedToday  int16, net minutes deposited on lastDate
//       54     2 withdrawnToday  int16, net minutes withdrawn on lastDate
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tempora {

inline constexpr std::size_t kAccountRecordSize = 56;
inline constexpr std::size_t kAccountNameWidth = 40;
inline constexpr std::size_t kAccountDateWidth = 10;

namespace account_offset {
inline constexpr std::size_t Name = 0;
inline constexpr std::size_t Balance = 40;
inline constexpr std::size_t LastDate = 42;
inline constexpr std::size_t DepositedToday = 52;
inline constexpr std::size_t WithdrawnToday = 54;
}  // namespace account_offset

using AccountRecordBytes = std::array<std::byte, kAccountRecordSize>;

struct AccountRecord {
  // Always exactly 40 bytes once decoded or made by NewAccountRecord; the
  // encoder pads or cuts whatever it is given.
  std::string accountName;
  std::int16_t balance = 0;
  // Always exactly 10 bytes once decoded; the encoder pads or cuts.
  std::string lastDate;
  std::int16_t depositedToday = 0;
  std::int16_t withdrawnToday = 0;

  bool operator==(const AccountRecord&) const = default;
};

// The lookup key of a caller: the name blank-padded to 40 bytes, or cut to 40.
std::string AccountKey(std::string_view userName);

// A fresh account: name = AccountKey(userName), balance 0, lastDate = today,
// both counters 0.
AccountRecord NewAccountRecord(std::string_view userName, std::string_view today);

// On a calendar day after lastDate (or any other text when either is no
// "mm-dd-yyyy" date) sets lastDate = today and both counters to 0; a day
// before lastDate (a clock set back) changes nothing. Memory only; the
// change reaches the file with the next write.
void RollOverDay(AccountRecord& record, std::string_view today);

AccountRecordBytes EncodeAccountRecord(const AccountRecord& record);
AccountRecord DecodeAccountRecord(std::span<const std::byte, kAccountRecordSize> bytes);

// The name field of an encoded record, for comparing keys without decoding.
std::string_view AccountNameField(std::span<const std::byte, kAccountRecordSize> bytes);

}  // namespace tempora
