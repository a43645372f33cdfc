#pragma once
// The write-ahead intent record: one change that spans several files (the
// caller's account record, what the time route hands the BBS, and the
// journal line that tells of it) made as one step for every later reader.
//
// Before the first of the writes the door makes durable, in its node's own
// intent file, what the change is (intent_codec.h: the records' bytes before
// and after, the route's part, the journal line); then it writes the files,
// appending the states the route's delivery reaches; then it empties the
// intent file. A door killed anywhere in between leaves the intent behind,
// and the next door that finds it completes it, or takes it back when the
// BBS cannot hold the change: a change the BBS may hold is always completed.
//
// Everything in the door directory may have been planted by another program
// of the BBS's user, so the record is proof of nothing until checked: it
// names no file (the files follow from the account file's directory and the
// completing session's own route), every number in it is bounded by the
// file it refers to, its checksum must hold, the journal line must tell of
// exactly the change it describes, and a piece whose stored bytes are
// neither its "before" nor its "after" is not applied. The intent files are
// opened without following links and must be regular files of the door
// directory's owner, their size checked before they are read. A record that
// fails is moved aside (tempora.int.d/refused-...) for the sysop, with a
// sysop note and a journal line, and the bank goes on. Every change a
// completion finishes or takes back gets a journal line of its own.
//
// Each node has its own intent file (tempora.int.d/node<N> beside the
// account file, with tempora.int.d/pending marking the nodes whose change
// is under way), so the changes of different nodes run side by side; only
// the records they share (the same caller's account record on two nodes, the
// exchange record) make them wait, through those records' own locks.
// tempora.int beside it is the gate every change passes:
//   - A change holds the gate shared for its whole length, then its own
//     intent file's lock, then the locks of the records it changes. With all
//     of them held, and before it writes anything, it looks at the marked
//     nodes' intent files: one that holds an intent this party can complete
//     and whose lock is free belongs to a killed door; one whose lock is held
//     but whose intent names a record this change holds is being looked at by
//     another door (its owner would hold that record). Either way the change
//     lets go of everything (IntentsPending) and the intents are completed
//     first.
//   - Completion holds the gate exclusively: no change is under way, so
//     nobody changes a record between a kill and its completion.
// The gate's two bytes lie far past any content: tempora.int itself may still
// hold the record an older door left there, which is moved aside.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/intent_codec.h"
#include "machine/files.h"

namespace tempora {

class Clock;

inline constexpr std::string_view kIntentFileName = "tempora.int";
inline constexpr std::string_view kIntentDirectoryName = "tempora.int.d";
// Intent files moved aside start with this name.
inline constexpr std::string_view kRefusedIntentPrefix = "refused-";

// What the completing session's time route can tell about a change a killed
// door left (the route is the part that knows its BBS's files).
class DeliveryWitness {
 public:
  virtual ~DeliveryWitness() = default;
  // The exchange file this session writes; nothing when it writes none.
  virtual std::optional<std::string> ExchangeFile() const { return std::nullopt; }
  // True when this route can tell whether the BBS holds a change of its
  // node whose route part is `part`.
  virtual bool CanTell(RoutePart part) const {
    (void)part;
    return false;
  }
  // Whether the BBS holds `intent`'s change (CanTell only). The sysop's
  // program gets the change again, with the same arguments.
  virtual bool Holds(const Intent& intent) {
    (void)intent;
    return false;
  }
};

// Where the intents of the bank whose account file is `accountFile` live,
// which of them is node `node`'s own (none for the account tool), and who
// completes them.
struct IntentPlace {
  std::string accountFile;  // tempora.dat
  std::string gate;         // tempora.int
  std::string directory;    // tempora.int.d
  int node = -1;
  DeliveryWitness* witness = nullptr;  // the session's route; none for the tool
  Clock* clock = nullptr;              // stamps the completion's journal lines; none: the system's
  std::string OwnPath() const;
  std::string JournalPath() const;
};
IntentPlace IntentPlaceBeside(const std::string& accountFile, int node = -1);

// Appends `line` to the journal at `path` unless a whole line near its end
// holds it already (a killed door may have written it). Throws Fault.
void AppendJournalLineOnce(const std::string& path, std::string_view line,
                           const LockPatience& patience = {});

// Thrown by IntentLog when a killed door's intent must be completed before
// this change: the change has written nothing and lets go of its locks;
// RecoverIntents, then the change again.
struct IntentsPending {};

// The gate held exclusively, every intent found completed, taken back or
// moved aside, until destroyed. For the tool's changes, which write records
// directly.
class IntentGate {
 public:
  static IntentGate Exclusive(const IntentPlace& place, const LockPatience& patience = {});
  // True when an intent was found and completed or taken back.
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

  // With every lock of `change` held: throws IntentsPending when another
  // node's intent must be completed first.
  void CheckNonePending(const Intent& change) const;
  // Makes `intent` durable (written and flushed) before the files change.
  void Begin(const Intent& intent);
  // Appends, durably, the state the change begun last has reached.
  void Advance(IntentState state, std::string_view text = {});
  // Empties the record, flushed: the change is whole in every file, or was
  // taken back.
  void Clear();
  const IntentPlace& place() const { return place_; }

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
  std::string record_;  // the record begun last, as written
  off_t length_ = 0;    // the file's length after the last append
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
