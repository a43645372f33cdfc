#include "app/journal.h"

#include <fcntl.h>

#include <algorithm>
#include <charconv>

#include "app/games/games.h"
#include "machine/clock.h"
#include "machine/fault.h"
#include "machine/files.h"

namespace tempora {
namespace {

std::string_view EventName(const JournalEntry& entry) {
  switch (entry.what) {
    case JournalEvent::Deposit:
      return "deposit";
    case JournalEvent::Withdrawal:
      return "withdrawal";
    case JournalEvent::Game:
      return entry.game;
  }
  return "deposit";
}

// Fields that come from outside (dates, names) must not break the line nor
// reach a terminal as a control: C1 bytes are controls to an 8-bit terminal
// (9Bh is a CSI). Bytes from A0h up are left, as the letters of CP437 and
// Latin-1 names.
void AppendSafe(std::string& out, std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || (u >= 0x7F && u < 0xA0)) ? '?' : c;
  }
}

// Splits off the next blank-separated word of `rest`.
std::string_view NextWord(std::string_view& rest) {
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return word;
}

std::optional<int> Number(std::string_view word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
  return value;
}

// The word `label` followed by a number.
std::optional<int> Labelled(std::string_view& rest, std::string_view label) {
  if (NextWord(rest) != label) return std::nullopt;
  return Number(NextWord(rest));
}

}  // namespace

std::string JournalSafeText(std::string_view text) {
  std::string out;
  AppendSafe(out, text);
  return out;
}

std::optional<JournalEntry> ParseJournalLine(std::string_view line) {
  JournalEntry entry;
  std::string_view rest = line;
  entry.date = NextWord(rest);
  entry.time = NextWord(rest);
  if (entry.date.size() != 10 || entry.time.size() != 8) return std::nullopt;
  const std::optional<int> node = Labelled(rest, "node");
  if (!node) return std::nullopt;
  entry.node = *node;
  const std::string_view what = NextWord(rest);
  std::optional<int> amount;
  if (what == "deposit" || what == "withdrawal") {
    entry.what = what == "deposit" ? JournalEvent::Deposit : JournalEvent::Withdrawal;
    amount = Number(NextWord(rest));
  } else {
    // A game by its journal name, kept as the games' list spells it.
    const auto games = Games();
    const auto game = std::find_if(games.begin(), games.end(), [what](const RegisteredGame& g) {
      return g.journalName == what;
    });
    if (game == games.end()) return std::nullopt;
    entry.what = JournalEvent::Game;
    entry.game = game->journalName;
    const std::optional<int> wager = Labelled(rest, "wager");
    if (!wager) return std::nullopt;
    entry.wager = *wager;
    amount = Labelled(rest, "result");
  }
  const std::optional<int> balance = Labelled(rest, "balance");
  const std::optional<int> remaining = Labelled(rest, "remaining");
  std::string_view word = NextWord(rest);
  // The time route stands before the caller; journals of older doors lack it.
  entry.route = "exchange";
  if (word == "route") {
    entry.route = NextWord(rest);
    word = NextWord(rest);
  }
  if (!amount || !balance || !remaining || word != "caller") return std::nullopt;
  entry.amount = *amount;
  entry.balanceAfter = *balance;
  entry.timeRemainingAfter = *remaining;
  entry.caller = rest;
  return entry;
}

std::vector<JournalEntry> ParseJournal(std::string_view text) {
  std::vector<JournalEntry> entries;
  while (true) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;
    if (std::optional<JournalEntry> entry = ParseJournalLine(text.substr(0, end)))
      entries.push_back(std::move(*entry));
    text.remove_prefix(end + 1);
  }
  return entries;
}

std::string JournalStamp(Clock& clock) { return clock.DateText() + " " + clock.TimeText(); }

std::string FormatJournalLine(const JournalEntry& entry) {
  std::string line;
  AppendSafe(line, entry.date);
  line += ' ';
  AppendSafe(line, entry.time);
  line += " node " + std::to_string(entry.node) + ' ';
  AppendSafe(line, EventName(entry));
  if (entry.what == JournalEvent::Game) {
    line += " wager " + std::to_string(entry.wager) + " result " + std::to_string(entry.amount);
  } else {
    line += ' ' + std::to_string(entry.amount);
  }
  line += " balance " + std::to_string(entry.balanceAfter);
  line += " remaining " + std::to_string(entry.timeRemainingAfter);
  line += " route ";
  AppendSafe(line, entry.route);
  line += " caller ";
  // Blank padding from a fixed-width name field says nothing.
  std::string_view caller = entry.caller;
  while (!caller.empty() && caller.back() == ' ') caller.remove_suffix(1);
  AppendSafe(line, caller);
  line += '\n';
  return line;
}

void AppendJournal(const std::string& path, const JournalEntry& entry,
                   const LockPatience& patience) {
  AppendJournalLine(path, FormatJournalLine(entry), patience);
}

void AppendJournalLine(const std::string& path, std::string_view line,
                       const LockPatience& patience) {
  UniqueFd fd = OpenOwnedFile(path, O_WRONLY | O_APPEND | O_CREAT);
  {
    RangeLock lock(fd.get(), LockKind::Exclusive, 0, 0, patience);
    // O_APPEND puts every write at the current end; the lock keeps another
    // node's line from landing between the pieces of a short write.
    WriteFull(fd.get(), line, 0, path);
  }
  // On the disk before the caller clears the intent that holds the line;
  // flushed outside the lock, so other nodes' lines are not held up by it.
  DataSync(fd.get());
  fd.Close();
}

}  // namespace tempora
