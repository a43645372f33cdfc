#pragma once
// The write-ahead intent record: one change that spans several files (the
// caller's account record and the exchange record, with the journal line
// that tells of it) made as one step for every later reader.
//
// Before the first of the writes the door makes durable, in tempora.int
// beside the account file, what each file holds before and will hold after
// (the bytes at their offset) and the journal line; then it writes the
// files; then it empties tempora.int. A door killed anywhere in between
// leaves the intent behind, and the next session or tool that takes the
// intent file's lock completes it: every piece that still holds its bytes
// from before gets its bytes from after, and the journal gets the line
// unless it already ends with it. A piece that holds neither was changed by
// someone else since, and is left as it is.
//
// The intent file's exclusive lock is held for a whole change, before the
// exchange record's and the account record's locks are taken, so nobody
// changes those files between a kill and the completion.
//
//   offset  field
//        0  "TINT" and a version byte (1)
//        5  sequence number, u64
//       13  piece count, u8; per piece: path length u16, path, offset u64,
//           length u16, the bytes before, the bytes after
//        .  journal path length u16, path, line length u16, line
//        .  FNV-1a 64 of everything before it, u64
// All numbers little-endian. A record cut short (a door killed while
// writing it) fails its check and counts as no intent.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/files.h"

namespace tempora {

inline constexpr std::string_view kIntentFileName = "tempora.int";

// The intent file beside the account file at `accountFilePath`.
std::string IntentPathBeside(const std::string& accountFilePath);

struct FilePiece {
  std::string path;  // absolute
  off_t offset = 0;
  std::string before;  // as many bytes as `after`; missing bytes read as zeros
  std::string after;
  bool operator==(const FilePiece&) const = default;
};

struct Intent {
  std::uint64_t sequence = 0;
  std::vector<FilePiece> pieces;
  std::string journalPath;  // empty: no journal line
  std::string journalLine;
  bool operator==(const Intent&) const = default;
};

std::string EncodeIntent(const Intent& intent);
// Nothing for an empty, short or damaged record.
std::optional<Intent> DecodeIntent(std::string_view bytes);

// Completes `intent` as the header says. Throws tempora::Fault when a file
// cannot be written; a journal that cannot be gets a sysop note.
void CompleteIntent(const Intent& intent, const LockPatience& patience = {});

// The intent file, locked exclusively from Open to destruction.
class IntentLog {
 public:
  // Opens (creating) `path`, takes its lock, and completes and clears an
  // intent a killed process left there.
  static IntentLog Open(const std::string& path, const LockPatience& patience = {});

  // Makes `intent` durable (written and flushed) before the files change.
  void Begin(const Intent& intent);
  // Empties the record, flushed: the change is whole in every file, or was
  // taken back.
  void Clear();
  // True when Open found an intent and completed it.
  bool recovered() const { return recovered_; }

 private:
  IntentLog(UniqueFd fd, RangeLock lock) : fd_(std::move(fd)), lock_(std::move(lock)) {}
  UniqueFd fd_;
  RangeLock lock_;
  bool recovered_ = false;
};

// A sequence number for a new intent: the time in nanoseconds, so that two
// intents of one file never share one.
std::uint64_t NewIntentSequence();

}  // namespace tempora
