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

// Fields that come from outside (dates, names) must not break the line.
void AppendSafe(std::string& out, std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) ? '?' : c;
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

void AppendJournal(const std::string& path, const JournalEntry& entry) {
  const std::string line = FormatJournalLine(entry);
  UniqueFd fd = OpenFile(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
  {
    RangeLock lock(fd.get(), LockKind::Exclusive, 0, 0);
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
