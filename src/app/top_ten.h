#pragma once
// The largest balances of the account file, ranked the one way that the
// menu's top-ten screen and the maintenance tool's bulletin both show: the
// same order, the same places and the same names.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/account_record.h"

namespace tempora {

inline constexpr std::size_t kTopTenRows = 10;
// The columns a name is shown in; a longer one is cut.
inline constexpr std::size_t kShownNameWidth = 21;

struct RankedBalance {
  int place = 0;  // 1 for the largest; equal balances share their place
  std::string name;
  int balance = 0;
  int recordNumber = 0;  // 1-based, in the records ranked
  bool operator==(const RankedBalance&) const = default;
};

// The name without its blank padding.
std::string_view TrimmedName(const AccountRecord& record);
// A caller's name as the screens show it: at most `width` bytes, every
// control byte as "?": a name from a drop file must not drive the caller's
// terminal.
std::string ShownText(std::string_view name, std::size_t width = kShownNameWidth);
// The record's name without its padding, shown so.
std::string ShownName(const AccountRecord& record, std::size_t width = kShownNameWidth);

// The balances above 0, largest first, at most `rows` of them; of equal
// balances the name that sorts first, then the earlier record. Places run
// as in a race: 1, 2, 2, 4. Deleted records (balance 0) and accounts with
// nothing banked have no place.
std::vector<RankedBalance> TopBalances(std::span<const AccountRecord> records,
                                       std::size_t rows = kTopTenRows);

// The place `balance` takes among `records`: 1 + the number of larger
// balances; 0 for a balance of 0 or less.
int PlaceOf(std::span<const AccountRecord> records, int balance);

}  // namespace tempora
