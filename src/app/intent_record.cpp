#include "app/intent_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/account_record.h"
#include "app/journal.h"
#include "machine/clock.h"
#include "machine/fault.h"
#include "machine/paths.h"
#include "machine/real_clock.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

constexpr off_t kTurnstileByte = off_t{1} << 40;
constexpr off_t kGateByte = kTurnstileByte + 1;
constexpr std::string_view kNodeFilePrefix = "node";
constexpr std::string_view kPendingFileName = "pending";
// Node numbers are 16 bits in the record: the pending file's marks stop there.
constexpr std::size_t kMaxNodes = 65536;

std::string NodeFilePath(const std::string& directory, int node) {
  return directory + "/" + std::string(kNodeFilePrefix) + std::to_string(node);
}

// The node a file name "node<N>" is for; nothing for any other name.
std::optional<int> NodeOfName(std::string_view name) {
  if (!name.starts_with(kNodeFilePrefix)) return std::nullopt;
  name.remove_prefix(kNodeFilePrefix.size());
  if (name.empty() || name.size() > 5 || (name.size() > 1 && name[0] == '0')) return std::nullopt;
  int node = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    node = node * 10 + (c - '0');
  }
  if (node >= static_cast<int>(kMaxNodes)) return std::nullopt;
  return node;
}

std::string ReadAt(int fd, off_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  PreadFull(fd, std::as_writable_bytes(std::span(bytes)), offset);  // short: zeros
  return bytes;
}

void SyncDirectory(const std::string& path) {
  UniqueFd dir = OpenFile(path, O_RDONLY | O_DIRECTORY);
  DataSync(dir.get());
  dir.Close();
}

// The intent directory, made when missing; a link in its place is refused
// (files.h: OpenOwnedDirectory).
UniqueFd IntentDirectory(const IntentPlace& place) {
  UniqueFd directory = OpenOwnedDirectory(place.directory, false);
  if (!directory) {
    directory = OpenOwnedDirectory(place.directory, true);
    SyncDirectory(PathBeside(place.directory, "."));
  }
  return directory;
}

UniqueFd OpenGate(const IntentPlace& place) { return OpenOwnedFile(place.gate, O_RDWR | O_CREAT); }

// The node's own intent file, made (with the directory) on its first use.
// A new directory entry is flushed before an intent is written into it, or a
// crash could lose the file with the intent.
UniqueFd OpenOwn(const IntentPlace& place) {
  // The directory is looked at every time: a link planted in its place
  // would lead the node's file elsewhere.
  const UniqueFd directory = IntentDirectory(place);
  const std::string path = place.OwnPath();
  OwnedFile own = TryOpenOwnedFile(path, O_RDWR);
  if (own || own.openError != ENOENT) {
    RequireOwnedFile(own, path, 0);
    return std::move(own.fd);
  }
  UniqueFd made = OpenOwnedFile(path, O_RDWR | O_CREAT);
  DataSync(directory.get());
  return made;
}

// Which nodes' intent files a change looks at: byte N of the pending file
// is 1 from the start of node N's change until its intent file is empty
// again. It is written without a flush: a running change finds a killed
// door's intent through it (a kill leaves what was written), and after a
// crash of the whole machine the start of the next session looks at every
// file, as the completion does.
void MarkPending(int fd, int node, bool pending) {
  const char mark = pending ? 1 : 0;
  PwriteFull(fd, std::as_bytes(std::span(&mark, 1)), node);
}

std::string Marks(int fd) {
  return ReadAt(fd, 0, static_cast<std::size_t>(std::min<off_t>(FileLength(fd), off_t{kMaxNodes})));
}

// An entry of the intent directory that holds, or stands in place of, a
// node's intent file.
struct NodeEntry {
  std::string path;
  int node;
};

// The node files in `directory` that are not empty regular files, by path:
// whatever holds something, and whatever is no plain file at all (a link, a
// FIFO, a directory planted in a node file's place).
std::vector<NodeEntry> NodeEntriesToLookAt(const std::string& directory) {
  std::vector<NodeEntry> found;
  UniqueFd opened = OpenOwnedDirectory(directory, false);
  if (!opened) return found;
  DIR* dir = ::fdopendir(opened.get());
  if (dir == nullptr) ThrowErrno(errno, directory);
  opened.Release();
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<int> node = NodeOfName(entry->d_name);
    if (!node) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_size > 0) {
      found.push_back({directory + "/" + entry->d_name, *node});
    }
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(),
            [](const NodeEntry& a, const NodeEntry& b) { return a.node < b.node; });
  return found;
}

// Empties an intent file, flushed.
void Truncate(int fd) {
  TruncateFile(fd, 0, "intent: truncate");
  DataSync(fd);
}

// The session's clock; the machine's own for the account tool, which has none.
std::string Stamp(const IntentPlace& place) {
  if (place.clock != nullptr) return JournalStamp(*place.clock);
  RealClock clock;
  return JournalStamp(clock);
}

// A line of the journal about the completion itself: "intent" stands where
// an event's name stands, so the journal's readers pass it over as no event.
void JournalRecovery(const IntentPlace& place, int node, std::string_view what,
                     const LockPatience& patience) {
  std::string line = Stamp(place) + " node " + std::to_string(node) + " intent ";
  line += JournalSafeText(what);
  line += '\n';
  try {
    AppendJournalLine(place.JournalPath(), line, patience);
  } catch (const Fault& e) {
    SysopNote(std::string("journal not written: ") + e.what());
  }
}

// The record that a completion could not take, out of the way of every later
// change and kept for the sysop. A node's file is renamed; the gate's file,
// whose locks other doors wait on, is copied and emptied.
void MoveAside(const IntentPlace& place, const std::string& path, int node, bool isGate, int fd,
               const std::string& why, const LockPatience& patience) {
  const std::string aside = place.directory + "/" + std::string(kRefusedIntentPrefix) +
                            (isGate ? std::string("gate") : "node" + std::to_string(node)) + "-" +
                            std::to_string(NewIntentSequence());
  std::string where = aside;
  try {
    if (isGate) {
      IntentDirectory(place);
      const off_t length = std::min<off_t>(FileLength(fd), off_t{kMaxIntentBytes});
      const std::string bytes = ReadAt(fd, 0, static_cast<std::size_t>(length));
      UniqueFd copy = OpenFile(aside, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
      WriteFull(copy.get(), bytes, 0, aside);
      DataSync(copy.get());
      copy.Close();
      Truncate(fd);
    } else {
      if (::rename(path.c_str(), aside.c_str()) != 0) ThrowErrno(errno, path);
      SyncDirectory(place.directory);
    }
  } catch (const Fault& e) {
    // Not even moved: the file stays, and with it the refusal, every time.
    where = std::string("nowhere (") + e.what() + ")";
    if (fd >= 0 && isGate) Truncate(fd);
  }
  SysopNote("intent record " + path + " refused (" + why +
            "): nothing of it was applied; kept as " + where);
  JournalRecovery(place, node, "refused: " + why, patience);
}

// The direction a pending change goes.
enum class Direction { Forward, Back, Unknown };

// Whether the BBS may hold the change: only then is it completed.
Direction Decide(const IntentPlace& place, const Intent& intent, bool ownNode) {
  if (intent.state == IntentState::Delivered) return Direction::Forward;
  switch (intent.route) {
    case RoutePart::None:
      // The exchange record is a piece like the account record: both are
      // completed from their bytes.
      return Direction::Forward;
    case RoutePart::ReplacedDoorSys:
    case RoutePart::ReplacedModUser:
      // The rename never began: the BBS has the file from before.
      if (intent.state == IntentState::Begun) return Direction::Back;
      [[fallthrough]];
    case RoutePart::Exec:
      if (!ownNode || place.witness == nullptr || !place.witness->CanTell(intent.route)) {
        return Direction::Unknown;
      }
      return place.witness->Holds(intent) ? Direction::Forward : Direction::Back;
  }
  return Direction::Unknown;
}

// True when this party would do something with a killed door's intent (or
// its refusal) rather than leave it for another: the look of a change, which
// must not stop for an intent its completion would leave where it is.
bool WouldTake(const IntentPlace& place, std::string_view bytes, int node) {
  const DecodedIntent decoded = DecodeIntent(bytes);
  if (!decoded.intent) return true;
  const Intent& intent = *decoded.intent;
  if (intent.node != node) return true;
  const bool ownNode = place.node >= 0 && node == place.node;
  if (ownNode) return true;  // completed, taken back or refused: never left
  const bool routeTold = intent.state == IntentState::Delivered ||
                         intent.route == RoutePart::None ||
                         (intent.state == IntentState::Begun && intent.route != RoutePart::Exec);
  if (!routeTold) return false;
  const bool accountLeft = intent.account && !intent.accountDone;
  const bool exchangeLeft =
      intent.exchange && place.witness != nullptr && place.witness->ExchangeFile().has_value();
  return accountLeft || exchangeLeft;
}

// What is wrong with the story the record tells, or nothing: its journal line
// must be one the door writes, byte for byte, for this node and, when an
// account record changes, for that record's caller and by that amount.
std::optional<std::string> StoryFault(const Intent& intent) {
  const std::string& line = intent.journalLine;
  if (line.empty() || line.back() != '\n') return "no journal line";
  const std::optional<JournalEntry> entry =
      ParseJournalLine(std::string_view(line).substr(0, line.size() - 1));
  if (!entry || FormatJournalLine(*entry) != line) return "a journal line the door does not write";
  if (entry->node != intent.node) return "a journal line of another node";
  if (!intent.account) {
    if (entry->what != JournalEvent::Game) return "a transaction without its account record";
    return std::nullopt;
  }
  if (entry->what == JournalEvent::Game) return "a game that changes an account record";
  const auto decode = [](const std::string& bytes) {
    return DecodeAccountRecord(std::span<const std::byte, kAccountRecordSize>(
        reinterpret_cast<const std::byte*>(bytes.data()), kAccountRecordSize));
  };
  const AccountRecord before = decode(intent.account->before);
  const AccountRecord after = decode(intent.account->after);
  if (before.accountName != after.accountName) return "an account record renamed";
  if (AccountKey(entry->caller) != JournalSafeText(after.accountName)) {
    return "another caller's account record";
  }
  const int moved = entry->what == JournalEvent::Deposit ? after.balance - before.balance
                                                         : before.balance - after.balance;
  if (moved != entry->amount || after.balance != entry->balanceAfter) {
    return "an account change the journal line does not tell";
  }
  return std::nullopt;
}

// One piece of a file that a completion moves from one of its contents to
// the other.
struct PieceAt {
  UniqueFd fd;
  off_t offset = 0;
  const std::string* before = nullptr;
  const std::string* after = nullptr;
  std::string now;  // what it holds
};

// Puts `to` where the piece holds `from`; nothing when it holds `to`.
void MovePiece(PieceAt& piece, const std::string& to, const LockPatience& patience) {
  if (piece.now == to) return;
  RangeLock lock(piece.fd.get(), LockKind::Exclusive, piece.offset, static_cast<off_t>(to.size()),
                 patience);
  PwriteFull(piece.fd.get(), std::as_bytes(std::span(to)), piece.offset);
  DataSync(piece.fd.get());
}

// How far back from the journal's end a killed door's line is looked for:
// other nodes may have added theirs after it before the completion.
constexpr off_t kJournalTail = 64 * 1024;

// An intent file under completion (locked, descriptor `fd`), and how it is
// refused.
struct TakenFile {
  const IntentPlace& place;
  const std::string& path;
  int node;
  bool isGate;
  int fd;
  const LockPatience& patience;

  bool Refuse(const std::string& why) const {
    MoveAside(place, path, node, isGate, fd, why, patience);
    return false;
  }
};

// The pieces `intent` names, opened and read into `pieces` (the exchange
// record only when this party knows the exchange file: `exchangeLeft`
// otherwise). A reason to refuse the record when one cannot be taken.
std::optional<std::string> GatherPieces(const TakenFile& file, const Intent& intent, bool forward,
                                        std::vector<PieceAt>& pieces, bool& exchangeLeft) {
  if (intent.account && !intent.accountDone) {
    PieceAt piece;
    piece.fd = OpenOwnedFile(file.place.accountFile, O_RDWR);
    piece.offset = static_cast<off_t>(intent.account->recordNumber - 1) *
                   static_cast<off_t>(kAccountRecordSize);
    if (piece.offset + static_cast<off_t>(kAccountRecordSize) > FileLength(piece.fd.get())) {
      return "account record " + std::to_string(intent.account->recordNumber) +
             " is past the end of the file";
    }
    piece.before = &intent.account->before;
    piece.after = &intent.account->after;
    pieces.push_back(std::move(piece));
  }
  exchangeLeft = false;
  if (intent.exchange) {
    const DeliveryWitness* witness = file.place.witness;
    const std::optional<std::string> exchange = witness ? witness->ExchangeFile() : std::nullopt;
    exchangeLeft = !exchange;
    if (exchange) {
      PieceAt piece;
      // The BBS's file, found where this session's route writes it; a new
      // or short one reads as zeros.
      piece.fd = OpenFile(*exchange, O_RDWR | O_CREAT);
      piece.before = &intent.exchange->before;
      piece.after = &intent.exchange->after;
      pieces.push_back(std::move(piece));
    }
  }
  // Every piece is looked at before any is written. An account record that
  // holds neither side was changed by someone since: the change is applied
  // nowhere. The exchange record is the BBS's, which applies and empties it
  // after the door: one that holds neither was taken by the BBS since, and is
  // left as the BBS left it.
  for (PieceAt& piece : pieces) {
    piece.now = ReadAt(piece.fd.get(), piece.offset, piece.before->size());
    if (piece.now == *piece.before || piece.now == *piece.after) continue;
    if (piece.before->size() == kIntentAccountBytes) return "the account record changed since";
    SysopNote("node " + std::to_string(file.node) +
              "'s change of the exchange record was not written again: the BBS has changed the "
              "record since");
    piece.now = forward ? *piece.after : *piece.before;  // nothing to write
  }
  return std::nullopt;
}

// Writes the pieces' side, the journal line of a change completed, and the
// completion's own line, then empties the intent file (or, with the
// exchange record left for a session, marks the account record done).
bool Finish(const TakenFile& file, const Intent& intent, bool forward, std::vector<PieceAt>& pieces,
            bool exchangeLeft) {
  for (PieceAt& piece : pieces) {
    MovePiece(piece, forward ? *piece.after : *piece.before, file.patience);
  }
  const std::string seq = "sequence " + std::to_string(intent.sequence);
  if (forward) {
    try {
      AppendJournalLineOnce(file.place.JournalPath(), intent.journalLine, file.patience);
    } catch (const Fault& e) {
      // The line is the change's record for the sysop: the intent keeps it
      // until the journal takes it. A journal that failed it before too is
      // not waited for: the record goes aside, where the sysop finds it.
      if (!intent.journalFailed) throw;
      SysopNote(std::string("journal not written: ") + e.what());
      file.Refuse("the journal cannot take its line");
      return true;
    }
  }
  if (exchangeLeft) {
    // This party knows no exchange file (the account tool): the record stays
    // for a session, which completes the exchange record alone.
    if (!intent.accountDone) {
      const std::string done = EncodeIntentState(EncodeIntent(intent), IntentState::AccountDone);
      PwriteFull(file.fd, std::as_bytes(std::span(done)), FileLength(file.fd));
      DataSync(file.fd);
      JournalRecovery(file.place, file.node,
                      "account completed, exchange left for a session " + seq, file.patience);
    }
    return true;
  }
  JournalRecovery(file.place, file.node, (forward ? "completed " : "rolled back ") + seq,
                  file.patience);
  if (!forward) {
    SysopNote("node " + std::to_string(file.node) + "'s change (" + seq +
              ") never reached the BBS and was taken back");
  }
  Truncate(file.fd);
  return true;
}

// Completes, takes back or refuses the intent `bytes` that `file` holds.
// True when it changed the bank's files or the intent file.
bool TakeIntent(const TakenFile& file, const std::string& bytes) {
  const DecodedIntent decoded = DecodeIntent(bytes);
  if (!decoded.intent) return file.Refuse(decoded.refusal);
  const Intent& intent = *decoded.intent;
  if (file.isGate || intent.node != file.node) {
    return file.Refuse("node " + std::to_string(intent.node) + "'s record in another's file");
  }
  if (const std::optional<std::string> fault = StoryFault(intent)) return file.Refuse(*fault);

  const bool ownNode = file.place.node >= 0 && file.node == file.place.node;
  const Direction direction = Decide(file.place, intent, ownNode);
  if (direction == Direction::Unknown) {
    // Only this node's own sessions can tell; one that cannot (its route is
    // another now) never will.
    if (ownNode) return file.Refuse("its time route is not this session's");
    return false;
  }
  const bool forward = direction == Direction::Forward;
  std::vector<PieceAt> pieces;
  bool exchangeLeft = false;
  if (const std::optional<std::string> why =
          GatherPieces(file, intent, forward, pieces, exchangeLeft)) {
    return file.Refuse(*why);
  }
  return Finish(file, intent, forward, pieces, exchangeLeft);
}

// Looks at the intent file `path` (locked by the caller through `fd`) and
// takes what it holds. True when it held a change that was completed or
// taken back.
bool TakeIntentFile(const IntentPlace& place, const std::string& path, int node, bool isGate,
                    int fd, const LockPatience& patience) {
  const off_t length = FileLength(fd);
  if (length == 0) return false;
  if (length > static_cast<off_t>(kMaxIntentBytes)) {
    MoveAside(place, path, node, isGate, fd, std::to_string(length) + " bytes", patience);
    return false;
  }
  return TakeIntent(TakenFile{place, path, node, isGate, fd, patience},
                    ReadAt(fd, 0, static_cast<std::size_t>(length)));
}

// Opens a node's entry for the completion; what is no regular file of the
// door's owner is moved aside at once. Empty when there is nothing to take.
UniqueFd OpenNodeEntry(const IntentPlace& place, const NodeEntry& entry,
                       const LockPatience& patience) {
  OwnedFile file = TryOpenOwnedFile(entry.path, O_RDWR);
  if (file.fd) return std::move(file.fd);
  if (file.openError == ENOENT) return {};
  MoveAside(place, entry.path, entry.node, false, -1,
            file.openError == ELOOP ? "a symbolic link"
            : file.openError != 0   ? std::string(std::strerror(file.openError))
                                    : file.refusal,
            patience);
  return {};
}

// What a look at node `node`'s intent file (open as `fd`) finds.
enum class NodeLook {
  Nothing,      // its lock free and nothing there this party would take
  KilledDoors,  // its lock free: a killed door's intent this party would take
  UnderWay,     // its lock held: a change under way
};
NodeLook LookAtNodeFile(const IntentPlace& place, int fd, int node) {
  const std::optional<RangeLock> lock = RangeLock::TryLock(fd, LockKind::Exclusive, 0, 0);
  if (!lock) return NodeLook::UnderWay;
  const off_t length = FileLength(fd);
  if (length > 0 && (length > static_cast<off_t>(kMaxIntentBytes) ||
                     WouldTake(place, ReadAt(fd, 0, static_cast<std::size_t>(length)), node))) {
    return NodeLook::KilledDoors;
  }
  return NodeLook::Nothing;
}

// True when the gate's file holds something, or a node's intent file whose
// lock is free holds what this party would take: a killed door's.
bool KilledDoorsIntentFound(const IntentPlace& place) {
  if (FileLength(OpenGate(place).get()) > 0) return true;
  for (const NodeEntry& entry : NodeEntriesToLookAt(place.directory)) {
    OwnedFile file = TryOpenOwnedFile(entry.path, O_RDWR);
    if (!file.fd) {
      if (file.openError == ENOENT) continue;
      return true;  // to be moved aside
    }
    if (LookAtNodeFile(place, file.fd.get(), entry.node) == NodeLook::KilledDoors) return true;
  }
  return false;
}

// True when two changes touch a record in common.
bool Overlaps(const Intent& a, const Intent& b) {
  if (a.account && b.account && a.account->recordNumber == b.account->recordNumber) return true;
  return a.exchange && b.exchange;
}

}  // namespace

std::string IntentPlace::OwnPath() const { return NodeFilePath(directory, node); }
std::string IntentPlace::JournalPath() const { return PathBeside(accountFile, kJournalFileName); }

IntentPlace IntentPlaceBeside(const std::string& accountFile, int node) {
  // Absolute: the completion may run in another directory, the tool's.
  const std::string absolute = AbsolutePath(accountFile);
  IntentPlace place;
  place.accountFile = absolute;
  place.gate = PathBeside(absolute, kIntentFileName);
  place.directory = PathBeside(absolute, kIntentDirectoryName);
  place.node = node < 0 ? -1 : std::min(node, static_cast<int>(kMaxNodes) - 1);
  return place;
}

void AppendJournalLineOnce(const std::string& path, std::string_view line,
                           const LockPatience& patience) {
  UniqueFd fd = OpenOwnedFile(path, O_RDWR | O_APPEND | O_CREAT);
  {
    RangeLock lock(fd.get(), LockKind::Exclusive, 0, 0, patience);
    const off_t length = FileLength(fd.get());
    const off_t tail = std::max<off_t>(kJournalTail, 2 * static_cast<off_t>(line.size()));
    const off_t from = std::max<off_t>(0, length - tail);
    const std::string text = ReadAt(fd.get(), from, static_cast<std::size_t>(length - from));
    // A line is whole from its start: the one found must begin the file or
    // follow a line end.
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
      if ((at == 0 && from == 0) || (at > 0 && text[at - 1] == '\n')) return;
    }
    WriteFull(fd.get(), line, 0, path);
  }
  fd.Close();
}

IntentGate IntentGate::Exclusive(const IntentPlace& place, const LockPatience& patience) {
  UniqueFd fd = OpenGate(place);
  // The turnstile first: a change that comes after it waits there, so the
  // changes under way come to an end and let the gate go.
  RangeLock turnstile(fd.get(), LockKind::Exclusive, kTurnstileByte, 1, patience);
  RangeLock gate(fd.get(), LockKind::Exclusive, kGateByte, 1, patience);
  IntentGate held(std::move(fd), std::move(turnstile), std::move(gate));
  // An older door kept its intent in the gate's file itself, with the paths
  // it named: no record of this version is ever there, and it is moved aside.
  TakeIntentFile(place, place.gate, -1, true, held.fd_.get(), patience);
  for (const NodeEntry& entry : NodeEntriesToLookAt(place.directory)) {
    UniqueFd file = OpenNodeEntry(place, entry, patience);
    if (!file) continue;
    RangeLock lock(file.get(), LockKind::Exclusive, 0, 0, patience);
    if (TakeIntentFile(place, entry.path, entry.node, false, file.get(), patience)) {
      held.recovered_ = true;
    }
  }
  return held;
}

bool RecoverIntents(const IntentPlace& place, const LockPatience& patience) {
  return IntentGate::Exclusive(place, patience).recovered();
}

bool RecoverIntentsIfAny(const IntentPlace& place, const LockPatience& patience) {
  return KilledDoorsIntentFound(place) && RecoverIntents(place, patience);
}

IntentLog IntentLog::Open(const IntentPlace& place, const LockPatience& patience) {
  UniqueFd gateFd = OpenGate(place);
  RangeLock gate = [&] {
    RangeLock turnstile(gateFd.get(), LockKind::Shared, kTurnstileByte, 1, patience);
    return RangeLock(gateFd.get(), LockKind::Shared, kGateByte, 1, patience);
  }();
  UniqueFd fd = OpenOwn(place);
  RangeLock lock(fd.get(), LockKind::Exclusive, 0, 0, patience);
  if (FileLength(fd.get()) > 0) throw IntentsPending{};
  UniqueFd pending =
      OpenOwnedFile(place.directory + "/" + std::string(kPendingFileName), O_RDWR | O_CREAT);
  MarkPending(pending.get(), place.node, true);
  return IntentLog(place, std::move(gateFd), std::move(gate), std::move(fd), std::move(lock),
                   std::move(pending));
}

IntentLog::~IntentLog() {
  if (!pendingFd_ || !fd_) return;
  try {
    // An intent left behind (its undo failed too) stays marked for the
    // other nodes' changes to find.
    if (FileLength(fd_.get()) == 0) MarkPending(pendingFd_.get(), place_.node, false);
  } catch (const Fault&) {
    // Left marked: the other nodes look at an empty file.
  }
}

void IntentLog::CheckNonePending(const Intent& change) const {
  if (FileLength(gateFd_.get()) > 0) throw IntentsPending{};
  const std::string marks = Marks(pendingFd_.get());
  for (std::size_t node = 0; node < marks.size(); ++node) {
    if (marks[node] == 0 || static_cast<int>(node) == place_.node) continue;
    const std::string path = NodeFilePath(place_.directory, static_cast<int>(node));
    OwnedFile file = TryOpenOwnedFile(path, O_RDWR);
    if (!file.fd) {
      if (file.openError == ENOENT) continue;  // a mark without a file: nothing to complete
      throw IntentsPending{};                  // something planted there, to be moved aside
    }
    const off_t length = FileLength(file.fd.get());
    if (length == 0) continue;
    if (length > static_cast<off_t>(kMaxIntentBytes)) throw IntentsPending{};
    switch (LookAtNodeFile(place_, file.fd.get(), static_cast<int>(node))) {
      case NodeLook::KilledDoors:
        throw IntentsPending{};
      case NodeLook::Nothing:
        continue;
      case NodeLook::UnderWay:
        break;
    }
    // A change under way holds every record its intent names, so one that
    // names a record this change holds is no change under way.
    const DecodedIntent other =
        DecodeIntent(ReadAt(file.fd.get(), 0, static_cast<std::size_t>(length)));
    if (other.intent && Overlaps(*other.intent, change)) throw IntentsPending{};
  }
}

void IntentLog::Begin(const Intent& intent) {
  record_ = EncodeIntent(intent);
  PwriteFull(fd_.get(), std::as_bytes(std::span(record_)), 0);
  // Nothing of an older, longer record may follow it.
  TruncateFile(fd_.get(), static_cast<off_t>(record_.size()), "intent: truncate");
  DataSync(fd_.get());
  length_ = static_cast<off_t>(record_.size());
}

void IntentLog::Advance(IntentState state, std::string_view text) {
  if (record_.empty()) return;
  // Appended, never written over: a door killed in the middle of it leaves a
  // state record that does not check out, and the state before it stands.
  const std::string bytes = EncodeIntentState(record_, state, text);
  PwriteFull(fd_.get(), std::as_bytes(std::span(bytes)), length_);
  DataSync(fd_.get());
  length_ += static_cast<off_t>(bytes.size());
}

void IntentLog::Clear() {
  record_.clear();
  length_ = 0;
  Truncate(fd_.get());
}

std::uint64_t NewIntentSequence() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace tempora
