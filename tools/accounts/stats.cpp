/*
 * Turns the journal into a plain-text report in one pass. StatsReport filters entries by a
 * sortable date key and adds each kept one to its day, to the grand total and, for a game, to that
 * game's totals. Day rows come out in date order because their map is keyed that way; game rows
 * follow the fixed table of odds.
 */
#include "accounts/stats.h"

#include <array>
#include <cstdio>
#include <map>
#include <string_view>

#include "accounts/values.h"

namespace tempora::accounts_tool {

namespace {

struct Game {
  std::string_view name;  // the journal's name of the game
  // Paid back per minute staked, stake included, over every equally likely
  // outcome (the sysop guide's odds; the number draw for a four-digit guess).
  double expectedReturn;
};

constexpr std::array<Game, 3> kGames = {{
    {"race", 1.0},
    {"slots", 7328.0 / 7776.0},
    {"numbers", 0.808},
}};

struct Totals {
  long deposited = 0, withdrawn = 0, plays = 0, wagered = 0, paidBack = 0;
  void Add(const JournalEntry& e) {
    switch (e.what) {
      case JournalEvent::Deposit:
        deposited += e.amount;
        break;
      case JournalEvent::Withdrawal:
        withdrawn += e.amount;
        break;
      case JournalEvent::Game:
        ++plays;
        wagered += e.wager;
        // For a game the amount is the net result: a wager of 10 with amount -10 adds 0, with
        // amount 20 it adds 30.
        paidBack += e.wager + e.amount;  // a loss pays nothing back
    }
  }
};

// Arguments must match the conversions, so strings go in as c_str(); a line over 159 characters is
// cut.
std::string Format(const char* format, auto... values) {
  char line[160];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

std::string DayRow(const std::string& label, const Totals& t) {
  return Format("%-10s %10ld %10ld %6ld %8ld %10ld %+9ld\n", label.c_str(), t.deposited,
                t.withdrawn, t.plays, t.wagered, t.paidBack, t.paidBack - t.wagered);
}

}  // namespace

std::string DateKey(const std::string& date) {
  if (!IsDateText(date)) return "";
  return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2);
}

std::string StatsReport(const std::vector<JournalEntry>& journal, const std::string& from,
                        const std::string& to) {
  const std::string low = from.empty() ? "" : DateKey(from);
  // Keys are eight digits, so none sorts above this bound, and the empty low bound sorts below
  // them all.
  const std::string high = to.empty() ? "99999999" : DateKey(to);
  std::map<std::string, std::pair<std::string, Totals>> days;  // by DateKey
  std::map<std::string_view, Totals> games;
  Totals all;
  for (const JournalEntry& e : journal) {
    const std::string key = DateKey(e.date);
    // Both ends are included; an entry whose date has the wrong shape counts nowhere, not even in
    // the total.
    if (key.empty() || key < low || key > high) continue;
    auto& day = days[key];
    day.first = e.date;
    day.second.Add(e);
    all.Add(e);
    if (e.what == JournalEvent::Game) games[e.game].Add(e);
  }
  std::string out;
  out += Format("%-10s %10s %10s %6s %8s %10s %9s\n", "Day", "Deposited", "Withdrawn", "Plays",
                "Wagered", "Paid back", "Net");
  for (const auto& [key, day] : days) out += DayRow(day.first, day.second);
  out += DayRow("Total", all);
  out += "\n";
  out += Format("%-10s %6s %8s %10s %9s %9s\n", "Game", "Plays", "Wagered", "Paid back", "Realised",
                "Expected");
  for (const Game& game : kGames) {
    // A game without plays gets a zero entry here, so its row still appears, with "-" instead of a
    // division by zero.
    const Totals& t = games[game.name];
    const std::string realised =
        t.wagered > 0
            ? Format("%.3f", static_cast<double>(t.paidBack) / static_cast<double>(t.wagered))
            : "-";
    out += Format("%-10s %6ld %8ld %10ld %9s %9.3f\n", std::string(game.name).c_str(), t.plays,
                  t.wagered, t.paidBack, realised.c_str(), game.expectedReturn);
  }
  out += "Return: minutes paid back per minute staked, stake included (1.000 is fair).\n";
  return out;
}

}  // namespace tempora::accounts_tool
