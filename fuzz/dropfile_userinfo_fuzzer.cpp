// USERINFO.DAT decoding on arbitrary bytes. A Fault is the expected answer to bad
// input; anything else is a finding. So is a written file that does not read
// back, or a write-back that does not settle: writing what was read from a
// written file must give the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dropfile/userinfo.h"

namespace {

using tempora::SessionRecord;

SessionRecord Decode(std::string_view bytes) {
  SessionRecord record;
  tempora::DecodeUserinfoDat(bytes, record);
  // The session writes back the time the caller has left now.
  record.minutesLeft = record.minutesLeftAtEntry;
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SessionRecord first;
  try {
    first = Decode(bytes);
  } catch (const tempora::Fault&) {
    return 0;
  }
  const std::string once = tempora::EncodeUserinfoDat(first);
  SessionRecord second;
  try {
    second = Decode(once);
  } catch (const tempora::Fault&) {
    __builtin_trap();  // the door wrote a file it cannot read
  }
  if (tempora::EncodeUserinfoDat(second) != once) __builtin_trap();
  return 0;
}
