/*
 * Turns an intent into bytes and back. The encoder appends fields in a fixed order and closes with
 * a checksum over all of them; state records appended later are chained to that checksum. Decoding
 * pulls the same fields in the same order through one Reader whose first failure sticks, so the
 * verdict can wait until the end of the reading. Only then are the trailing state records replayed
 * onto the intent. A change to the field order on either side needs the same change on the other.
 */
#include "app/intent_codec.h"

namespace tempora {
namespace {

constexpr std::string_view kMagic = "TINT";
constexpr std::uint8_t kVersion = 3;
constexpr char kStateMark = 'S';
constexpr std::uint8_t kHoldsAccount = 1;
constexpr std::uint8_t kHoldsExchange = 2;

// Low byte first, whatever the machine's byte order: 0x1234 in 2 bytes becomes 34 12. Bits above
// `bytes` are dropped without notice.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size(), 4);
  out += text;
}

// Passing an earlier result as `hash` carries the sum on, as if both byte strings had been one.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Reads fields in order; the first one that does not fit marks the whole
// record bad with its reason, and every later read gives nothing.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  // A failed read gives 0, the same as a stored zero, so a caller must ask ok() before relying on
  // the value. `bytes` is at most 8.
  std::uint64_t Number(int bytes) {
    if (!Has(static_cast<std::size_t>(bytes), "cut short")) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    }
    at_ += static_cast<std::size_t>(bytes);
    return value;
  }
  std::string Bytes(std::size_t count) {
    if (!Has(count, "cut short")) return {};
    std::string out(bytes_.substr(at_, count));
    at_ += count;
    return out;
  }
  std::string Text() {
    const std::uint64_t length = Number(4);
    if (length > kMaxIntentText) {
      Fail("a text of " + std::to_string(length) + " bytes");
      return {};
    }
    return Bytes(static_cast<std::size_t>(length));
  }
  // Keeps the first reason only, since later failures are usually its consequences.
  void Fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
  }
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  std::size_t at() const { return at_; }

 private:
  // at_ never passes the end, so the subtraction cannot wrap, while at_ + count could for a huge
  // count. After a failure even a count of 0 is refused.
  bool Has(std::size_t count, const char* why) {
    if (ok() && bytes_.size() - at_ < count) Fail(why);
    return ok();
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::string why_;
};

}  // namespace

std::string PieceBytes(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// With an account piece, no exchange, no Exec part and a 40-byte journal line: 17 header bytes,
// 116 for the piece, 44 for the line and 8 for the sum make 185.
std::string EncodeIntent(const Intent& intent) {
  std::string out(kMagic);
  PutNumber(out, kVersion, 1);
  PutNumber(out, intent.sequence, 8);
  PutNumber(out, intent.node, 2);
  PutNumber(out, (intent.account ? kHoldsAccount : 0) | (intent.exchange ? kHoldsExchange : 0), 1);
  PutNumber(out, static_cast<std::uint8_t>(intent.route), 1);
  if (intent.account) {
    PutNumber(out, intent.account->recordNumber, 4);
    // No length is written for the pieces: each side must be exactly kIntentAccountBytes, or the
    // reader takes every later field from the wrong place.
    out += intent.account->before;
    out += intent.account->after;
  }
  if (intent.exchange) {
    out += intent.exchange->before;
    out += intent.exchange->after;
  }
  if (intent.route == RoutePart::Exec) {
    PutNumber(out, static_cast<std::uint32_t>(intent.exec.total), 4);
    PutNumber(out, static_cast<std::uint32_t>(intent.exec.change), 4);
    PutNumber(out, intent.exec.sequence, 4);
    PutText(out, intent.exec.caller);
    PutText(out, intent.exec.dropFile);
    PutText(out, intent.exec.session);
  }
  PutText(out, intent.journalLine);
  // The sum is worked out before PutNumber appends it, so it covers everything but itself.
  PutNumber(out, Fnv1a(out), 8);
  return out;
}

// `record` must be the bare record: with states already appended, its last 8 bytes would be the
// checksum of the last state instead.
std::string EncodeIntentState(std::string_view record, IntentState state, std::string_view text) {
  // Chained to the record's own checksum, its last 8 bytes: a state record
  // belongs to the one record it was appended to.
  const std::string_view recordSum = record.substr(record.size() >= 8 ? record.size() - 8 : 0);
  std::string out(1, kStateMark);
  PutNumber(out, static_cast<std::uint8_t>(state), 1);
  PutText(out, text);
  PutNumber(out, Fnv1a(out, Fnv1a(recordSum)), 8);
  return out;
}

namespace {

// The pieces the header says the record holds, read into `intent`.
void ReadPieces(Reader& in, std::uint64_t holds, Intent& intent) {
  if (holds & kHoldsAccount) {
    AccountPiece piece;
    piece.recordNumber = static_cast<std::uint32_t>(in.Number(4));
    // Records count from 1, and the file offset is computed from the number less 1.
    if (piece.recordNumber == 0) in.Fail("record number 0");
    piece.before = in.Bytes(kIntentAccountBytes);
    piece.after = in.Bytes(kIntentAccountBytes);
    intent.account = std::move(piece);
  }
  if (holds & kHoldsExchange) {
    ExchangePiece piece;
    piece.before = in.Bytes(kIntentExchangeBytes);
    piece.after = in.Bytes(kIntentExchangeBytes);
    intent.exchange = std::move(piece);
  }
  if (intent.route == RoutePart::Exec) {
    // Back through 32 bits to restore the sign: FB FF FF FF reads as -5.
    intent.exec.total = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Number(4)));
    intent.exec.change = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Number(4)));
    intent.exec.sequence = static_cast<std::uint32_t>(in.Number(4));
    intent.exec.caller = in.Text();
    intent.exec.dropFile = in.Text();
    intent.exec.session = in.Text();
  }
}

void ApplyState(IntentState state, const std::string& text, Intent& intent) {
  switch (state) {
    // This and JournalFailed are flags beside the state, so they do not overwrite a Renaming or
    // Delivered reached earlier.
    case IntentState::AccountDone:
      intent.accountDone = true;
      break;
    case IntentState::JournalFailed:
      intent.journalFailed = true;
      break;
    case IntentState::Renaming:
      intent.renamingFrom = text;
      intent.state = IntentState::Renaming;
      break;
    default:
      intent.state = state;
      break;
  }
}

// The states appended to `record`, in the order they were reached. The
// first one that does not check out is where a killed door's append
// stopped.
void ReadStates(std::string_view record, std::string_view rest, Intent& intent) {
  while (!rest.empty()) {
    Reader state(rest);
    const bool marked = state.Bytes(1) == std::string_view(&kStateMark, 1);
    const std::uint64_t which = state.Number(1);
    const std::string text = state.Text();
    // Read only to move at() past the checksum; the comparison below checks its value.
    state.Number(8);
    // The whole state record, its checksum included, must be the one this
    // record would get.
    if (!marked || !state.ok() || which > static_cast<std::uint8_t>(IntentState::JournalFailed) ||
        EncodeIntentState(record, static_cast<IntentState>(which), text) !=
            rest.substr(0, state.at())) {
      return;
    }
    ApplyState(static_cast<IntentState>(which), text, intent);
    rest.remove_prefix(state.at());
  }
}

}  // namespace

DecodedIntent DecodeIntent(std::string_view bytes) {
  if (bytes.empty()) return {std::nullopt, "empty"};
  if (bytes.size() > kMaxIntentBytes) return {std::nullopt, "too long"};
  Reader in(bytes);
  if (in.Bytes(kMagic.size()) != kMagic) return {std::nullopt, "not an intent record"};
  // Checked before any further field, because the layout depends on it.
  if (const std::uint64_t version = in.Number(1); version != kVersion) {
    return {std::nullopt, "record version " + std::to_string(version)};
  }
  Intent intent;
  intent.sequence = in.Number(8);
  intent.node = static_cast<std::uint16_t>(in.Number(2));
  const std::uint64_t holds = in.Number(1);
  const std::uint64_t route = in.Number(1);
  if (holds > (kHoldsAccount | kHoldsExchange)) in.Fail("unknown pieces");
  if (route > static_cast<std::uint8_t>(RoutePart::Exec)) in.Fail("unknown route part");
  intent.route = static_cast<RoutePart>(route);
  if ((holds & kHoldsExchange) && intent.route != RoutePart::None) {
    in.Fail("an exchange record and a route part");
  }
  ReadPieces(in, holds, intent);
  intent.journalLine = in.Text();
  // Marks where the summed bytes end, before reading the sum moves the position on by 8.
  const std::size_t checked = in.at();
  const std::uint64_t sum = in.Number(8);
  if (!in.ok()) return {std::nullopt, in.why()};
  if (sum != Fnv1a(bytes.substr(0, checked))) return {std::nullopt, "checksum does not match"};
  // The first part now ends with the record's checksum, as EncodeIntentState needs. A bad state
  // record does not refuse the intent; it only ends the replay.
  ReadStates(bytes.substr(0, in.at()), bytes.substr(in.at()), intent);
  return {std::move(intent), {}};
}

}  // namespace tempora
