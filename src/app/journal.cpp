#include "app/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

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
  UniqueFd fd = OpenFile(path, O_WRONLY | O_APPEND | O_CREAT);
  {
    RangeLock lock(fd.get(), LockKind::Exclusive, 0, 0, patience);
    // O_APPEND puts every write at the current end; the lock keeps another
    // node's line from landing between the pieces of a short write.
    std::size_t done = 0;
    while (done < line.size()) {
      ssize_t n = ::write(fd.get(), line.data() + done, line.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Fault(ErrorNumberFromErrno(errno), 0, path + ": " + std::strerror(errno));
      }
      done += static_cast<std::size_t>(n);
    }
  }
  fd.Close();
}

}  // namespace tempora
