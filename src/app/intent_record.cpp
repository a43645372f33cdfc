#include "app/intent_record.h"

#include <fcntl.h>
#include <unistd.h>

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

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw Fault(ErrorNumberFromErrno(errno), 0, what + ": " + std::strerror(errno));
}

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

void CompleteJournal(const Intent& intent, const LockPatience& patience) {
  if (intent.journalPath.empty()) return;
  UniqueFd fd = OpenFile(intent.journalPath, O_RDWR | O_APPEND | O_CREAT);
  {
    RangeLock lock(fd.get(), LockKind::Exclusive, 0, 0, patience);
    const off_t length = FileLength(fd.get());
    const auto lineLength = static_cast<off_t>(intent.journalLine.size());
    if (length >= lineLength &&
        ReadAt(fd.get(), length - lineLength, intent.journalLine.size()) == intent.journalLine) {
      return;
    }
    WriteFull(fd.get(), intent.journalLine, 0, intent.journalPath);
  }
  fd.Close();
}

}  // namespace

std::string IntentPathBeside(const std::string& accountFilePath) {
  return PathBeside(accountFilePath, kIntentFileName);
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

IntentLog IntentLog::Open(const std::string& path, const LockPatience& patience) {
  UniqueFd fd = OpenFile(path, O_RDWR | O_CREAT);
  RangeLock lock(fd.get(), LockKind::Exclusive, 0, 0, patience);
  IntentLog log(std::move(fd), std::move(lock));
  const off_t length = FileLength(log.fd_.get());
  if (length == 0) return log;
  const std::string bytes = ReadAt(log.fd_.get(), 0, static_cast<std::size_t>(length));
  if (const std::optional<Intent> pending = DecodeIntent(bytes)) {
    CompleteIntent(*pending, patience);
    log.recovered_ = true;
  }
  log.Clear();
  return log;
}

void IntentLog::Begin(const Intent& intent) {
  const std::string bytes = EncodeIntent(intent);
  PwriteFull(fd_.get(), std::as_bytes(std::span(bytes)), 0);
  // Nothing of an older, longer record may follow it.
  while (::ftruncate(fd_.get(), static_cast<off_t>(bytes.size())) != 0) {
    if (errno != EINTR) ThrowErrno("intent: truncate");
  }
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
  while (::ftruncate(fd_.get(), 0) != 0) {
    if (errno != EINTR) ThrowErrno("intent: truncate");
  }
  DataSync(fd_.get());
}

std::uint64_t NewIntentSequence() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace tempora
