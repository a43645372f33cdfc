#pragma once
// The check every text drop-file fuzzer makes: decoding arbitrary bytes ends
// in a record or a Fault (the expected answer to bad input); anything else is
// a finding. So is a written file that does not read back, or a write-back
// that does not settle: after at most `rounds` rounds of writing what was
// read from the door's own file, the bytes must stay the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dropfile/session_record.h"
#include "fuzz_input.h"
#include "machine/fault.h"

namespace tempora::fuzz {

// Reads a file the way a session does before it writes it back: the time
// the caller has left is the time at entry.
template <class Decode>
SessionRecord ReadForWriteBack(std::string_view bytes, Decode decode) {
  SessionRecord record;
  decode(bytes, record);
  record.minutesLeft = record.minutesLeftAtEntry;
  return record;
}

// `settle(first, next)` copies into a re-read record what the format cuts
// afresh on every read and so cannot come back the same.
template <class Decode, class Encode, class Settle>
int TextRoundTrip(const std::uint8_t* data, std::size_t size, Decode decode, Encode encode,
                  Settle settle, int rounds = 1) {
  const std::string_view bytes = tempora::fuzz::TextOf(data, size);
  SessionRecord first;
  try {
    first = ReadForWriteBack(bytes, decode);
  } catch (const Fault&) {
    return 0;
  }
  std::string written = encode(first);
  for (int round = 1;; ++round) {
    SessionRecord next;
    try {
      next = ReadForWriteBack(written, decode);
    } catch (const Fault&) {
      __builtin_trap();  // the door wrote a file it cannot read
    }
    settle(first, next);
    std::string again = encode(next);
    if (again == written) return 0;
    if (round >= rounds) __builtin_trap();
    written = std::move(again);
  }
}

inline void NothingToSettle(const SessionRecord&, SessionRecord&) {}

}  // namespace tempora::fuzz
