/*
 * Ranks account records by sorting their indexes instead of the records, so that a row can still
 * name the record it came from. TopBalances and PlaceOf both reckon a place as 1 plus the number
 * of larger balances, so they agree on the same records.
 */
#include "app/top_ten.h"

#include <algorithm>

namespace tempora {

std::string_view TrimmedName(const AccountRecord& record) {
  std::string_view name = record.accountName;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::string ShownText(std::string_view name, std::size_t width) {
  std::string shown(name.substr(0, width));
  for (char& c : shown) {
    // As a signed char, a byte from 0x80 up would be negative and pass for a control byte.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return shown;
}

std::string ShownName(const AccountRecord& record, std::size_t width) {
  return ShownText(TrimmedName(record), width);
}

int PlaceOf(std::span<const AccountRecord> records, int balance) {
  if (balance <= 0) return 0;
  const auto larger = std::count_if(records.begin(), records.end(),
                                    [&](const AccountRecord& r) { return r.balance > balance; });
  return static_cast<int>(larger) + 1;
}

std::vector<RankedBalance> TopBalances(std::span<const AccountRecord> records, std::size_t rows) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].balance > 0) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Only equal balances and names reach the stable sort's tie rule, which keeps the ascending
    // index order built above.
    if (records[a].balance != records[b].balance) return records[a].balance > records[b].balance;
    return TrimmedName(records[a]) < TrimmedName(records[b]);
  });
  if (order.size() > rows) order.resize(rows);
  std::vector<RankedBalance> ranked;
  ranked.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Balances 50, 40, 40, 30: the third copies place 2, the fourth gets 3 + 1 = 4.
    const AccountRecord& r = records[order[i]];
    // A balance equal to the one above takes its place.
    const int place =
        i > 0 && ranked.back().balance == r.balance ? ranked.back().place : static_cast<int>(i) + 1;
    ranked.push_back({place, ShownName(r), r.balance, static_cast<int>(order[i]) + 1});
  }
  return ranked;
}

}  // namespace tempora
