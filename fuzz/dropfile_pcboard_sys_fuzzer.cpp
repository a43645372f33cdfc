// PCBOARD.SYS decoding on arbitrary bytes, for both kinds that read it.
// Anything but a Fault is a finding; so is a write-back that does not
// settle: encoding what was decoded from an encoded record must give the
// same bytes again.
#include <cstddef>
#include <cstdint>

#include "dropfile/pcboard.h"
#include "fuzz_input.h"

namespace {

using tempora::DropFileKind;
using tempora::SessionRecord;

std::array<std::byte, tempora::kPcboardSysSize> RoundTrip(tempora::ByteView bytes,
                                                          DropFileKind kind) {
  SessionRecord record;
  tempora::DecodePcboardSys(bytes, kind, record, 50);
  record.minutesLeft = record.minutesLeftAtEntry;
  return tempora::EncodePcboardSys(record, kind, 9931);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tempora::ByteView bytes = tempora::fuzz::BytesOf(data, size);
  for (DropFileKind kind : {DropFileKind::PcboardSys, DropFileKind::UsersSys}) {
    try {
      const auto once = RoundTrip(bytes, kind);
      const auto twice = RoundTrip(once, kind);
      if (once != twice) __builtin_trap();
    } catch (const tempora::Fault&) {
      if (size >= tempora::kPcboardSysSize) __builtin_trap();  // a whole record always decodes
    }
  }
  return 0;
}
