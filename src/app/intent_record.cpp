#include "app/intent_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "machine/fault.h"
#include "machine/paths.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

constexpr std::string_view kMagic = "TINT";
constexpr std::uint8_t kVersion = 2;

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size(), 2);
  out += text;
}

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Reads fields in order; any read past the end marks the whole record bad.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Number(int bytes) {
    if (!Has(static_cast<std::size_t>(bytes))) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    }
    at_ += static_cast<std::size_t>(bytes);
    return value;
  }
  std::string Bytes(std::size_t count) {
    if (!Has(count)) return {};
    std::string out(bytes_.substr(at_, count));
    at_ += count;
    return out;
  }
  std::string Text() { return Bytes(static_cast<std::size_t>(Number(2))); }
  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }

 private:
  bool Has(std::size_t count) {
    if (!ok_ || bytes_.size() - at_ < count) ok_ = false;
    return ok_;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

std::string ReadAt(int fd, off_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  PreadFull(fd, std::as_writable_bytes(std::span(bytes)), offset);  // short: zeros
  return bytes;
}

// Puts `to` where the piece still holds `from`.
void MovePiece(const FilePiece& piece, const std::string& from, const std::string& to,
               const LockPatience& patience) {
  UniqueFd fd = OpenFile(piece.path, O_RDWR | O_CREAT);
  {
    RangeLock lock(fd.get(), LockKind::Exclusive, piece.offset, static_cast<off_t>(to.size()),
                   patience);
    if (ReadAt(fd.get(), piece.offset, from.size()) != from) return;
    PwriteFull(fd.get(), std::as_bytes(std::span(to)), piece.offset);
    DataSync(fd.get());
  }
  fd.Close();
}

// How far back from the journal's end a killed door's line is looked for:
// other nodes may have added theirs after it before the completion.
constexpr off_t kJournalTail = 64 * 1024;

void CompleteJournal(const Intent& intent, const LockPatience& patience) {
  if (intent.journalPath.empty()) return;
  UniqueFd fd = OpenOwnedFile(intent.journalPath, O_RDWR | O_APPEND | O_CREAT);
  {
    RangeLock lock(fd.get(), LockKind::Exclusive, 0, 0, patience);
    const off_t length = FileLength(fd.get());
    const off_t from = std::max<off_t>(0, length - kJournalTail);
    const std::string tail = ReadAt(fd.get(), from, static_cast<std::size_t>(length - from));
    // A line is whole from its start: the one found must begin the tail or
    // follow a line end.
    for (std::size_t at = tail.find(intent.journalLine); at != std::string::npos;
         at = tail.find(intent.journalLine, at + 1)) {
      if ((at == 0 && from == 0) || (at > 0 && tail[at - 1] == '\n')) return;
    }
    WriteFull(fd.get(), intent.journalLine, 0, intent.journalPath);
  }
  fd.Close();
}

constexpr off_t kTurnstileByte = off_t{1} << 40;
constexpr off_t kGateByte = kTurnstileByte + 1;
constexpr std::string_view kNodeFilePrefix = "node";

std::string NodeFilePath(const std::string& directory, int node) {
  return directory + "/" + std::string(kNodeFilePrefix) + std::to_string(node);
}

UniqueFd OpenGate(const IntentPlace& place) { return OpenOwnedFile(place.gate, O_RDWR | O_CREAT); }

void SyncDirectory(const std::string& path) {
  UniqueFd dir = OpenFile(path, O_RDONLY | O_DIRECTORY);
  DataSync(dir.get());
  dir.Close();
}

// The node's own intent file, made (with the directory) on its first use.
// A new directory entry is flushed before an intent is written into it, or a
// crash could lose the file with the intent.
UniqueFd OpenOwn(const IntentPlace& place) {
  // The directory is looked at every time: a link planted in its place
  // would lead the node's file elsewhere.
  UniqueFd directory = OpenOwnedDirectory(place.directory, false);
  if (!directory) {
    directory = OpenOwnedDirectory(place.directory, true);
    SyncDirectory(PathBeside(place.directory, "."));
  }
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
constexpr std::string_view kPendingFileName = "pending";

void MarkPending(int fd, int node, bool pending) {
  const char mark = pending ? 1 : 0;
  PwriteFull(fd, std::as_bytes(std::span(&mark, 1)), node);
}

// The intent files in `directory` that hold something, by path.
std::vector<std::string> NonEmptyIntentFiles(const std::string& directory) {
  std::vector<std::string> found;
  UniqueFd opened = OpenOwnedDirectory(directory, false);
  if (!opened) return found;
  DIR* dir = ::fdopendir(opened.get());
  if (dir == nullptr) ThrowErrno(errno, directory);
  opened.Release();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(kNodeFilePrefix)) continue;
    struct stat st {};
    // A link, FIFO or directory planted under a node file's name holds no
    // intent of a door's.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_size > 0) {
      found.push_back(directory + "/" + std::string(name));
    }
  }
  ::closedir(dir);
  return found;
}

std::string WholeFile(int fd) { return ReadAt(fd, 0, static_cast<std::size_t>(FileLength(fd))); }

// Empties an intent file, flushed.
void Truncate(int fd) {
  TruncateFile(fd, 0, "intent: truncate");
  DataSync(fd);
}

// Completes what the intent file `fd` (locked) holds and empties it. True
// when it held an intent.
bool CompleteAndClear(int fd, const LockPatience& patience) {
  if (FileLength(fd) == 0) return false;
  // A record cut short is an intent whose writer died before any file
  // changed: there is nothing to complete.
  const std::optional<Intent> pending = DecodeIntent(WholeFile(fd));
  if (pending) CompleteIntent(*pending, patience);
  Truncate(fd);
  return pending.has_value();
}

// A file and a byte range of it, by identity rather than by name (two nodes
// may reach one file by different paths).
struct HeldRange {
  dev_t device;
  ino_t inode;
  off_t start;
  off_t end;
};

std::optional<HeldRange> RangeOf(const FilePiece& piece) {
  struct stat st {};
  if (::stat(piece.path.c_str(), &st) != 0) return std::nullopt;
  return HeldRange{st.st_dev, st.st_ino, piece.offset,
                   piece.offset + static_cast<off_t>(piece.after.size())};
}

bool Overlaps(const Intent& intent, const std::vector<HeldRange>& held) {
  for (const FilePiece& piece : intent.pieces) {
    const std::optional<HeldRange> range = RangeOf(piece);
    if (!range) continue;
    for (const HeldRange& h : held) {
      if (h.device == range->device && h.inode == range->inode && h.start < range->end &&
          range->start < h.end) {
        return true;
      }
    }
  }
  return false;
}

// True when the gate's file or a node's intent file whose lock is free holds
// an intent: a killed door's. One whose lock is held is a change under way;
// its door completes it.
bool KilledDoorsIntentFound(const IntentPlace& place) {
  if (FileLength(OpenGate(place).get()) > 0) return true;
  for (const std::string& path : NonEmptyIntentFiles(place.directory)) {
    UniqueFd file = OpenOwnedFile(path, O_RDWR);
    const std::optional<RangeLock> lock = RangeLock::TryLock(file.get(), LockKind::Exclusive, 0, 0);
    if (lock && FileLength(file.get()) > 0) return true;
  }
  return false;
}

}  // namespace

std::string IntentPlace::OwnPath() const { return NodeFilePath(directory, node); }

FilePiece FilePieceAt(const std::string& path, off_t offset, std::span<const std::byte> before,
                      std::span<const std::byte> after) {
  const auto text = [](std::span<const std::byte> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  return FilePiece{AbsolutePath(path), offset, text(before), text(after)};
}

IntentPlace IntentPlaceBeside(const std::string& accountFilePath, int node) {
  return IntentPlace{PathBeside(accountFilePath, kIntentFileName),
                     PathBeside(accountFilePath, kIntentDirectoryName), std::max(node, 0)};
}

std::string EncodeIntent(const Intent& intent) {
  std::string out(kMagic);
  PutNumber(out, kVersion, 1);
  PutNumber(out, intent.sequence, 8);
  PutNumber(out, intent.awaitingDelivery ? 1 : 0, 1);
  PutNumber(out, intent.pieces.size(), 1);
  for (const FilePiece& piece : intent.pieces) {
    PutText(out, piece.path);
    PutNumber(out, static_cast<std::uint64_t>(piece.offset), 8);
    PutNumber(out, piece.after.size(), 2);
    out += piece.before;
    out += piece.after;
  }
  PutText(out, intent.journalPath);
  PutText(out, intent.journalLine);
  PutNumber(out, Fnv1a(out), 8);
  return out;
}

std::optional<Intent> DecodeIntent(std::string_view bytes) {
  Reader in(bytes);
  if (in.Bytes(kMagic.size()) != kMagic || in.Number(1) != kVersion) return std::nullopt;
  Intent intent;
  intent.sequence = in.Number(8);
  intent.awaitingDelivery = in.Number(1) != 0;
  const auto count = in.Number(1);
  for (std::uint64_t i = 0; i < count && in.ok(); ++i) {
    FilePiece piece;
    piece.path = in.Text();
    piece.offset = static_cast<off_t>(in.Number(8));
    const auto length = static_cast<std::size_t>(in.Number(2));
    piece.before = in.Bytes(length);
    piece.after = in.Bytes(length);
    intent.pieces.push_back(std::move(piece));
  }
  intent.journalPath = in.Text();
  intent.journalLine = in.Text();
  const std::size_t checked = in.at();
  const std::uint64_t sum = in.Number(8);
  if (!in.ok() || in.at() != bytes.size() || sum != Fnv1a(bytes.substr(0, checked))) {
    return std::nullopt;
  }
  return intent;
}

void CompleteIntent(const Intent& intent, const LockPatience& patience) {
  if (intent.awaitingDelivery) {
    for (const FilePiece& piece : intent.pieces) {
      MovePiece(piece, piece.after, piece.before, patience);
    }
    return;
  }
  for (const FilePiece& piece : intent.pieces) {
    MovePiece(piece, piece.before, piece.after, patience);
  }
  try {
    CompleteJournal(intent, patience);
  } catch (const Fault& e) {
    // The journal is the sysop's record, which the door never reads: a
    // journal that cannot be written gets a note, as in a session.
    SysopNote(std::string("journal not written: ") + e.what());
  }
}

IntentGate IntentGate::Exclusive(const IntentPlace& place, const LockPatience& patience) {
  UniqueFd fd = OpenGate(place);
  // The turnstile first: a change that comes after it waits there, so the
  // changes under way come to an end and let the gate go.
  RangeLock turnstile(fd.get(), LockKind::Exclusive, kTurnstileByte, 1, patience);
  RangeLock gate(fd.get(), LockKind::Exclusive, kGateByte, 1, patience);
  IntentGate held(std::move(fd), std::move(turnstile), std::move(gate));
  // An older door kept its intent in the gate's file itself.
  held.recovered_ = CompleteAndClear(held.fd_.get(), patience);
  for (const std::string& path : NonEmptyIntentFiles(place.directory)) {
    UniqueFd file = OpenOwnedFile(path, O_RDWR);
    RangeLock lock(file.get(), LockKind::Exclusive, 0, 0, patience);
    if (CompleteAndClear(file.get(), patience)) held.recovered_ = true;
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

void IntentLog::CheckNonePending(const std::vector<FilePiece>& held) const {
  if (FileLength(gateFd_.get()) > 0) throw IntentsPending{};
  const std::string marks = WholeFile(pendingFd_.get());
  std::optional<std::vector<HeldRange>> ranges;
  for (std::size_t node = 0; node < marks.size(); ++node) {
    if (marks[node] == 0 || static_cast<int>(node) == place_.node) continue;
    const std::string path = NodeFilePath(place_.directory, static_cast<int>(node));
    OwnedFile owned = TryOpenOwnedFile(path, O_RDWR);
    if (!owned && owned.openError == ENOENT) continue;  // a mark without a file: nothing to do
    RequireOwnedFile(owned, path, 0);
    UniqueFd file = std::move(owned.fd);
    if (FileLength(file.get()) == 0) continue;
    if (const std::optional<RangeLock> lock =
            RangeLock::TryLock(file.get(), LockKind::Exclusive, 0, 0)) {
      if (FileLength(file.get()) > 0) throw IntentsPending{};  // its door was killed
      continue;
    }
    // A change under way holds every record its intent names, so one that
    // names a record this change holds is no change under way.
    if (!ranges) {
      ranges.emplace();
      for (const FilePiece& piece : held) {
        if (std::optional<HeldRange> range = RangeOf(piece)) ranges->push_back(*range);
      }
    }
    const std::optional<Intent> intent = DecodeIntent(WholeFile(file.get()));
    if (intent && Overlaps(*intent, *ranges)) throw IntentsPending{};
  }
}

void IntentLog::Begin(const Intent& intent) {
  const std::string bytes = EncodeIntent(intent);
  PwriteFull(fd_.get(), std::as_bytes(std::span(bytes)), 0);
  // Nothing of an older, longer record may follow it.
  TruncateFile(fd_.get(), static_cast<off_t>(bytes.size()), "intent: truncate");
  DataSync(fd_.get());
  begun_ = intent;
}

void IntentLog::MarkDelivered() {
  if (!begun_ || !begun_->awaitingDelivery) return;
  Intent delivered = *begun_;
  delivered.awaitingDelivery = false;
  Begin(delivered);
}

void IntentLog::Clear() {
  begun_.reset();
  Truncate(fd_.get());
}

std::uint64_t NewIntentSequence() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace tempora
