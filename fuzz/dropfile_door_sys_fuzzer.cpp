// DOOR.SYS decoding on arbitrary bytes. A Fault is the expected answer to bad
// input; anything else is a finding. So is a written file that does not read
// back, or a write-back that does not settle: writing what was read from a
// written file must give the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dropfile/door_sys.h"

namespace {

using tempora::SessionRecord;

const tempora::ReadMoment kMoment{"16:20", "03-15-95"};

SessionRecord Decode(std::string_view bytes) {
  SessionRecord record;
  tempora::DecodeDoorSys(bytes, kMoment, record);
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
  const std::string once = tempora::EncodeDoorSys(first);
  SessionRecord second;
  try {
    second = Decode(once);
  } catch (const tempora::Fault&) {
    __builtin_trap();  // the door wrote a file it cannot read
  }
  // A last-call date that is not mm/dd/yy is cut afresh on every read.
  second.lastCallDate = first.lastCallDate;
  if (tempora::EncodeDoorSys(second) != once) __builtin_trap();
  return 0;
}
