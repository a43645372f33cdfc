#pragma once
// Figures from the journal over a range of days: per day the minutes
// deposited, withdrawn, staked and paid back, and per game the plays, the
// stakes, what was paid back and the realised return beside the game's
// expected return.
#include <string>
#include <vector>

#include "app/journal.h"

namespace tempora::accounts_tool {

// "mm-dd-yyyy" as "yyyymmdd", which sorts by date; "" when it is no date.
std::string DateKey(const std::string& date);

// The report for entries dated `from` to `to` (both "mm-dd-yyyy", either
// empty for no bound).
std::string StatsReport(const std::vector<JournalEntry>& journal, const std::string& from,
                        const std::string& to);

}  // namespace tempora::accounts_tool
