#pragma once
// The transaction journal tempora.log in the door's directory: one line per
// accepted deposit, withdrawal and game played with a wager, for the sysop.
// The door only ever appends to it.
//
//  06-15-2026 10:22:33 node 1 deposit 10 balance 50 remaining 35 route exchange caller Ann Lee
//  06-15-2026 10:24:02 node 2 race wager 5 result -5 balance 20 remaining 30 route sbbs caller Bo
//
// The caller's name comes last, so blanks in it need no quoting; control
// characters in it (C0, DEL and the 8-bit C1 range 80h-9Fh) are written as
// "?", so that a name can never start a line of its own nor drive the
// terminal of a sysop who reads the journal with tail. Nothing else of the
// session (no password) is written. The file is created with mode 0666 less
// the umask, so that every user the nodes run as can append.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/files.h"

namespace tempora {

class Clock;

inline constexpr std::string_view kJournalFileName = "tempora.log";

enum class JournalEvent { Deposit, Withdrawal, Game };

struct JournalEntry {
  std::string date;  // "mm-dd-yyyy"
  std::string time;  // "hh:mm:ss"
  int node = 0;
  std::string caller;
  JournalEvent what = JournalEvent::Deposit;
  // Deposit, withdrawal: the minutes moved (positive). Games: the change of
  // the caller's time, positive for a win, negative for a loss.
  int amount = 0;
  // Games only: the minutes staked.
  int wager = 0;
  int balanceAfter = 0;        // banked minutes after the event
  int timeRemainingAfter = 0;  // the caller's adjusted minutes after it
  // Games only: the game's journal name ("race"), from the games' list.
  std::string_view game;
  std::string route = "exchange";  // the time route that took the change

  bool operator==(const JournalEntry&) const = default;
};

// "mm-dd-yyyy hh:mm:ss" on `clock`: how a journal line that is no event
// (a completion, a rename) begins, as an event's line does.
std::string JournalStamp(Clock& clock);

// `text` as the journal writes it: control characters as "?".
std::string JournalSafeText(std::string_view text);

// The line for `entry`, with its "\n".
std::string FormatJournalLine(const JournalEntry& entry);

// The entry of one journal line (without its "\n"), or nothing when the line
// is not one the door writes. Names come back as written (a "?" stays "?").
std::optional<JournalEntry> ParseJournalLine(std::string_view line);

// Every entry of a journal's text. Lines that do not parse are passed over,
// and so is a last line without its "\n": a door may be writing it.
std::vector<JournalEntry> ParseJournal(std::string_view text);

// Appends FormatJournalLine(entry) to the journal at `path` (created when
// missing) in one write under an exclusive lock of the file, so lines of
// several nodes never interleave. Throws tempora::Fault (location 0) when
// the file cannot be opened or written.
void AppendJournal(const std::string& path, const JournalEntry& entry,
                   const LockPatience& patience = {});
// The same for a line already formatted (FormatJournalLine).
void AppendJournalLine(const std::string& path, std::string_view line,
                       const LockPatience& patience = {});

}  // namespace tempora
