// The caller's USERS record decoded from arbitrary bytes and encoded back.
// A whole record always decodes, and what it decodes to always fits back
// (its byte fields came from bytes); encoding settles after one round.
// The date of last call is the exception: a field that is not six
// characters without blanks at its ends is rearranged again on every
// round, as PCBoard's own doors do, so it is compared only when it is.
#include <cstddef>
#include <cstdint>

#include "dropfile/pcboard.h"
#include "fuzz_input.h"

namespace {

using tempora::DropFileKind;
using tempora::SessionRecord;

std::array<std::byte, tempora::kUsersRecordSize> RoundTrip(tempora::ByteView bytes,
                                                           DropFileKind kind) {
  SessionRecord record;
  tempora::DecodeUsersRecord(bytes, kind, record, 50);
  return tempora::EncodeUsersRecord(record, 9930);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tempora::ByteView bytes = tempora::fuzz::BytesOf(data, size);
  try {
    const auto once = RoundTrip(bytes, DropFileKind::PcboardSys);
    auto twice = RoundTrip(once, DropFileKind::PcboardSys);
    constexpr std::size_t kLastCall = 87, kWidth = 6;
    const bool wellFormed =
        size >= kLastCall + kWidth && data[kLastCall] != ' ' && data[kLastCall + kWidth - 1] != ' ';
    if (wellFormed) {
      for (std::size_t i = 0; i < kWidth; ++i) {
        if (once[kLastCall + i] != bytes[kLastCall + i]) __builtin_trap();
      }
    }
    for (std::size_t i = 0; i < kWidth; ++i) twice[kLastCall + i] = once[kLastCall + i];
    if (once != twice) __builtin_trap();
    // Kind 2 takes only the dates; with the other fields zero, security
    // and page length are 0 and still fit.
    RoundTrip(bytes, DropFileKind::UsersSys);
  } catch (const tempora::Fault&) {
    if (size >= tempora::kUsersRecordSize) __builtin_trap();
  }
  return 0;
}
