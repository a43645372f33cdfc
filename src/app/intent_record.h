#pragma once
// The write-ahead intent record: one change that spans several files (the
// caller's account record and the exchange record, with the journal line
// that tells of it) made as one step for every later reader.
//
// Before the first of the writes the door makes durable, in its node's own
// intent file, what each file holds before and will hold after (the bytes at
// their offset) and the journal line; then it writes the files; then it
// empties the intent file. A door killed anywhere in between leaves the
// intent behind, and the next door that finds it completes it: every piece
// that still holds its bytes from before gets its bytes from after, and the
// journal gets the line unless it already holds it. A piece that holds
// neither was changed by someone else since, and is left as it is.
//
// Each node has its own intent file (tempora.int.d/node<N> beside the
// account file, with tempora.int.d/pending marking the nodes whose change
// is under way), so the changes of different nodes run side by side; only
// the records they share (the same caller's account record on two nodes, an
// exchange record two nodes share) make them wait, through those records'
// own locks. tempora.int beside it is the gate every change passes:
//   - A change holds the gate shared for its whole length, then its own
//     intent file's lock, then the locks of the records it changes. With all
//     of them held, and before it writes anything, it looks at the marked
//     nodes' intent files: one that holds an intent and whose lock is free
//     belongs to a killed door; one whose lock is held but whose intent
//     names a record this change holds is being looked at by another door
//     (its owner would hold that record). Either way the change lets go of
//     everything (IntentsPending) and the intents are completed first.
//   - Completion holds the gate exclusively: no change is under way, so
//     nobody changes a record between a kill and its completion.
// Looking only after every lock is held closes the gap in which a door could
// die after the look and before this change read a record it had half
// written. The gate's two bytes lie far past any content: tempora.int
// itself may still hold the intent an older door left there (it kept one
// intent file for all nodes), which the completion takes in too.
//
// Record layout:
//   offset  field
//        0  "TINT" and a version byte (2)
//        5  sequence number, u64
//       13  awaiting delivery, u8 (1: take the change back on completion)
//       14  piece count, u8; per piece: path length u16, path, offset u64,
//           length u16, the bytes before, the bytes after
//        .  journal path length u16, path, line length u16, line
//        .  FNV-1a 64 of everything before it, u64
// All numbers little-endian. A record cut short (a door killed while
// writing it) fails its check and counts as no intent.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/files.h"

namespace tempora {

inline constexpr std::string_view kIntentFileName = "tempora.int";
inline constexpr std::string_view kIntentDirectoryName = "tempora.int.d";

// Where the intents of the bank whose account file is `accountFilePath`
// live, and which of them is node `node`'s own.
struct IntentPlace {
  std::string gate;       // tempora.int
  std::string directory;  // tempora.int.d
  int node = 0;
  std::string OwnPath() const;
};
IntentPlace IntentPlaceBeside(const std::string& accountFilePath, int node = 0);

struct FilePiece {
  std::string path;  // absolute
  off_t offset = 0;
  std::string before;  // as many bytes as `after`; missing bytes read as zeros
  std::string after;
  bool operator==(const FilePiece&) const = default;
};

// The piece of the file at `path` (made absolute: the completion may run in
// another directory, the tool's) at `offset` that holds `before` now and
// will hold `after`.
FilePiece FilePieceAt(const std::string& path, off_t offset, std::span<const std::byte> before,
                      std::span<const std::byte> after);

struct Intent {
  std::uint64_t sequence = 0;
  std::vector<FilePiece> pieces;
  std::string journalPath;  // empty: no journal line
  std::string journalLine;
  // The route's part is not among the pieces and has not been confirmed.
  bool awaitingDelivery = false;
  bool operator==(const Intent&) const = default;
};

std::string EncodeIntent(const Intent& intent);
// Nothing for an empty, short or damaged record.
std::optional<Intent> DecodeIntent(std::string_view bytes);

// Completes `intent` as the header says (or takes it back, when it is still
// awaiting its delivery). Throws tempora::Fault when a file
// cannot be written; a journal that cannot be gets a sysop note.
void CompleteIntent(const Intent& intent, const LockPatience& patience = {});

// Thrown by IntentLog when a killed door's intent must be completed before
// this change: the change has written nothing and lets go of its locks;
// RecoverIntents, then the change again.
struct IntentsPending {};

// The gate held exclusively, every intent found completed and cleared, until
// destroyed. For the tool's changes, which write records directly.
class IntentGate {
 public:
  static IntentGate Exclusive(const IntentPlace& place, const LockPatience& patience = {});
  // True when an intent was found and completed.
  bool recovered() const { return recovered_; }

 private:
  IntentGate(UniqueFd fd, RangeLock turnstile, RangeLock gate)
      : fd_(std::move(fd)), turnstile_(std::move(turnstile)), gate_(std::move(gate)) {}
  UniqueFd fd_;
  RangeLock turnstile_;
  RangeLock gate_;
  bool recovered_ = false;
};

// Completes every intent a killed door left (IntentGate::Exclusive, let go
// at once). True when there was one.
bool RecoverIntents(const IntentPlace& place, const LockPatience& patience = {});
// The same, but only when a look at the intent files finds one a killed door
// left: the start of a session, which does not wait for the gate when no
// completion is needed.
bool RecoverIntentsIfAny(const IntentPlace& place, const LockPatience& patience = {});

// A node's change: the gate shared and the node's own intent file locked
// exclusively from Open to destruction.
class IntentLog {
 public:
  // Throws IntentsPending when the node's own file holds a killed door's
  // intent.
  static IntentLog Open(const IntentPlace& place, const LockPatience& patience = {});
  IntentLog(IntentLog&&) = default;
  IntentLog& operator=(IntentLog&&) = delete;
  ~IntentLog();

  // With every lock of the change held (`held`: the pieces it will write):
  // throws IntentsPending when another node's intent must be completed first.
  void CheckNonePending(const std::vector<FilePiece>& held) const;
  // Makes `intent` durable (written and flushed) before the files change.
  void Begin(const Intent& intent);
  // Records, durably, that the route now holds the change begun last.
  void MarkDelivered();
  // Empties the record, flushed: the change is whole in every file, or was
  // taken back.
  void Clear();

 private:
  IntentLog(IntentPlace place, UniqueFd gateFd, RangeLock gate, UniqueFd fd, RangeLock lock,
            UniqueFd pendingFd)
      : place_(std::move(place)),
        gateFd_(std::move(gateFd)),
        gate_(std::move(gate)),
        fd_(std::move(fd)),
        lock_(std::move(lock)),
        pendingFd_(std::move(pendingFd)) {}
  IntentPlace place_;
  UniqueFd gateFd_;
  RangeLock gate_;
  UniqueFd fd_;
  RangeLock lock_;
  UniqueFd pendingFd_;  // the nodes' marks (tempora.int.d/pending)
  std::optional<Intent> begun_;
};

// Runs `change(IntentLog&)` until no killed door's intent stands in its way.
// `change` must leave everything as it was when it throws IntentsPending.
template <typename Change>
auto WithIntentLog(const IntentPlace& place, const LockPatience& patience, Change&& change) {
  for (;;) {
    try {
      IntentLog log = IntentLog::Open(place, patience);
      return change(log);
    } catch (const IntentsPending&) {
      RecoverIntents(place, patience);
    }
  }
}

// A sequence number for a new intent: the time in nanoseconds, so that two
// intents of one file never share one.
std::uint64_t NewIntentSequence();

}  // namespace tempora
