#pragma once
// The bytes of an intent record (intent_record.h): what one change of the
// caller's time is about to do, written before the first file changes.
//
// The record names no file. Which files a change touches follows from the
// door directory the record lies in (the account file tempora.dat and the
// journal tempora.log beside it) and from the time route of the session that
// completes it (its exchange file, its drop file's directory, its program).
// A record can only say which record of those files, and what they hold
// before and after.
//
// Layout (all numbers little-endian):
//   offset  field
//        0  "TINT", version byte 3
//        5  sequence u64, node u16
//       15  what it holds, u8: bit 0 the account record, bit 1 the exchange
//           record
//       16  the route's part, u8 (RoutePart)
//        .  account: record number u32 (from 1), 56 bytes before, 56 after
//        .  exchange: 42 bytes before, 42 after
//        .  Exec: TOTAL i32, CHANGE i32, SEQUENCE u32, then the texts CALLER,
//           DROPFILE, SESSION (u32 length, bytes)
//        .  journal line: u32 length, bytes
//        .  FNV-1a 64 of everything before it
// After it, state records, each appended once the change has got that far:
//   "S", state u8, text (u32 length, bytes), FNV-1a 64 of the record's
//   checksum and this state record's bytes before it.
// A state record cut short (a door killed while appending it) is passed over:
// the state before it stands. Nothing of the record is rewritten in place.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tempora {

// The most bytes an intent file may hold: far more than any record (a name
// or a path is at most a drop file's size), far less than memory.
inline constexpr std::size_t kMaxIntentBytes = std::size_t{8} << 20;
// The longest text a record may carry: above a whole drop file, so that a
// journal line or an argument with the longest name a drop file can give is
// recovered like any other.
inline constexpr std::size_t kMaxIntentText = std::size_t{2} << 20;

inline constexpr std::size_t kIntentAccountBytes = 56;
inline constexpr std::size_t kIntentExchangeBytes = 42;

// What the route does for the change beyond the pieces the record holds.
enum class RoutePart : std::uint8_t {
  None = 0,             // nothing (or only the exchange record, a piece)
  ReplacedDoorSys = 1,  // DOOR.SYS written again and renamed into place
  ReplacedModUser = 2,  // MODUSER.DAT the same
  Exec = 3,             // the sysop's program run
};

enum class IntentState : std::uint8_t {
  Begun = 0,
  // A replaced file is flushed under its temporary name, which the state's
  // text holds; the rename comes next. Gone: renamed.
  Renaming = 1,
  // The BBS holds the change.
  Delivered = 2,
  // The account record was completed by a party that could not complete the
  // rest (the exchange record), which waits for a session.
  AccountDone = 3,
  // The journal could not take the change's line once: a completion that
  // cannot write it either moves the record aside rather than wait for ever.
  JournalFailed = 4,
};

// A record's bytes as a piece keeps them.
std::string PieceBytes(std::span<const std::byte> bytes);

struct AccountPiece {
  std::uint32_t recordNumber = 0;  // from 1
  std::string before;              // kIntentAccountBytes each
  std::string after;
  bool operator==(const AccountPiece&) const = default;
};

struct ExchangePiece {
  std::string before;  // kIntentExchangeBytes each; missing bytes read as zeros
  std::string after;
  bool operator==(const ExchangePiece&) const = default;
};

// One run of the sysop's program (exec_route.h), as the arguments it got.
struct ExecRun {
  std::int32_t total = 0;
  std::int32_t change = 0;
  std::uint32_t sequence = 0;
  std::string caller;
  std::string dropFile;
  std::string session;
  bool operator==(const ExecRun&) const = default;
};

struct Intent {
  std::uint64_t sequence = 0;
  std::uint16_t node = 0;
  std::optional<AccountPiece> account;
  std::optional<ExchangePiece> exchange;
  RoutePart route = RoutePart::None;
  ExecRun exec;  // RoutePart::Exec only
  std::string journalLine;
  // From the state records.
  IntentState state = IntentState::Begun;
  std::string renamingFrom;  // IntentState::Renaming: the temporary file's name
  bool accountDone = false;
  bool journalFailed = false;
  bool operator==(const Intent&) const = default;
};

// The record without state records.
std::string EncodeIntent(const Intent& intent);
// A state record to append to `record` (EncodeIntent's bytes).
std::string EncodeIntentState(std::string_view record, IntentState state,
                              std::string_view text = {});

struct DecodedIntent {
  std::optional<Intent> intent;
  // Why there is none: "empty", or what is wrong with the bytes.
  std::string refusal;
};
// Checks every length against the bytes left and the caps above, the
// checksum, and that each piece is the size its file's records are.
DecodedIntent DecodeIntent(std::string_view bytes);

}  // namespace tempora
