/*
 * Converts an account between its in-memory form and its fixed byte image, and moves its daily
 * counters on to a new date. Encoding and decoding go through the same offset constants and paired
 * integer and text helpers, so a change to one direction needs its mirror in the other. Names and
 * dates pass through one pad-or-cut step, which lets keys and days be compared as plain
 * equal-width text. Nothing here keeps state between calls.
 */
#include "app/account_record.h"

#include <algorithm>
#include <optional>

namespace tempora {
namespace {

// Each field must end where the next begins: 0+40=40, 40+2=42, 42+10=52, 52+2=54, 54+2=56.
// Changing one width or offset alone stops the build instead of shifting stored data.
static_assert(account_offset::Name + kAccountNameWidth == account_offset::Balance);
static_assert(account_offset::Balance + 2 == account_offset::LastDate);
static_assert(account_offset::LastDate + kAccountDateWidth == account_offset::DepositedToday);
static_assert(account_offset::DepositedToday + 2 == account_offset::WithdrawnToday);
static_assert(account_offset::WithdrawnToday + 2 == kAccountRecordSize);
static_assert(sizeof(AccountRecordBytes) == kAccountRecordSize);

using Bytes = std::span<const std::byte, kAccountRecordSize>;

// Low byte first: FE FF gives 0xFFFE, which is -2 as int16. The offset is not checked, so offset +
// 1 must stay below the record size.
std::int16_t GetInt16(Bytes bytes, std::size_t offset) {
  auto lo = static_cast<unsigned>(bytes[offset]);
  auto hi = static_cast<unsigned>(bytes[offset + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

void PutInt16(AccountRecordBytes& bytes, std::size_t offset, std::int16_t value) {
  // Unsigned before the shift, so a negative value splits into its plain bit pattern: -2 becomes
  // FE, then FF.
  auto u = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::byte>(u & 0xFF);
  bytes[offset + 1] = static_cast<std::byte>(u >> 8);
}

std::string GetText(Bytes bytes, std::size_t offset, std::size_t width) {
  // The explicit width keeps trailing blanks and any zero bytes in the text.
  return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, width);
}

// Blank-padded on the right, cut at the width.
void PutText(AccountRecordBytes& bytes, std::size_t offset, std::size_t width,
             std::string_view text) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<std::byte>(i < text.size() ? text[i] : ' ');
  }
}

std::string PadOrCut(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// "mm-dd-yyyy" as yyyymmdd, or nothing when the text is no such date.
std::optional<long> DayNumber(std::string_view date) {
  // The size test comes first; the fixed indexes below rely on it.
  if (date.size() != kAccountDateWidth || date[2] != '-' || date[5] != '-') return std::nullopt;
  long month = 0, day = 0, year = 0;
  const auto digits = [&](std::size_t from, std::size_t count, long& value) {
    for (std::size_t i = from; i < from + count; ++i) {
      if (date[i] < '0' || date[i] > '9') return false;
      value = value * 10 + (date[i] - '0');
    }
    return true;
  };
  if (!digits(0, 2, month) || !digits(3, 2, day) || !digits(6, 4, year)) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  // Year first makes number order calendar order: 12-31-2023 gives 20231231, below 20240101 for
  // 01-01-2024, though the texts sort the other way.
  return year * 10000 + month * 100 + day;
}

}  // namespace

std::string AccountKey(std::string_view userName) { return PadOrCut(userName, kAccountNameWidth); }

AccountRecord NewAccountRecord(std::string_view userName, std::string_view today) {
  AccountRecord record;
  record.accountName = AccountKey(userName);
  record.lastDate = PadOrCut(today, kAccountDateWidth);
  return record;
}

void RollOverDay(AccountRecord& record, std::string_view today) {
  std::string todayField = PadOrCut(today, kAccountDateWidth);
  if (record.lastDate == todayField) return;
  // A clock set back (by hand, or a node whose clock is behind) names a day
  // before the record's: the counters stay, or stepping the clock back and
  // forth again would open the day's limits twice.
  const std::optional<long> last = DayNumber(record.lastDate);
  const std::optional<long> now = DayNumber(todayField);
  // Needs both dates readable; if either is not, the differing text counts as a new day and the
  // counters are cleared.
  if (last && now && *now < *last) return;
  record.lastDate = std::move(todayField);
  record.depositedToday = 0;
  record.withdrawnToday = 0;
}

AccountRecordBytes EncodeAccountRecord(const AccountRecord& record) {
  AccountRecordBytes bytes{};
  PutText(bytes, account_offset::Name, kAccountNameWidth, record.accountName);
  PutInt16(bytes, account_offset::Balance, record.balance);
  PutText(bytes, account_offset::LastDate, kAccountDateWidth, record.lastDate);
  PutInt16(bytes, account_offset::DepositedToday, record.depositedToday);
  PutInt16(bytes, account_offset::WithdrawnToday, record.withdrawnToday);
  return bytes;
}

AccountRecord DecodeAccountRecord(Bytes bytes) {
  AccountRecord record;
  record.accountName = GetText(bytes, account_offset::Name, kAccountNameWidth);
  record.balance = GetInt16(bytes, account_offset::Balance);
  record.lastDate = GetText(bytes, account_offset::LastDate, kAccountDateWidth);
  record.depositedToday = GetInt16(bytes, account_offset::DepositedToday);
  record.withdrawnToday = GetInt16(bytes, account_offset::WithdrawnToday);
  return record;
}

// The view points into the caller's bytes and is valid only as long as they are. It keeps its
// padding, so compare it with an AccountKey result, not a bare name.
std::string_view AccountNameField(Bytes bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + account_offset::Name,
                          kAccountNameWidth);
}

}  // namespace tempora
