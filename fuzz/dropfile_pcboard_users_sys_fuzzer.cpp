// USERS.SYS decoding on arbitrary bytes, both sizes chosen by the header
// version, and the write-back settling after one round.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dropfile/pcboard.h"
#include "fuzz_input.h"

namespace {

std::vector<std::byte> RoundTrip(tempora::ByteView bytes) {
  tempora::SessionRecord record;
  tempora::DecodeUsersSys(bytes, record, 0);
  if (record.pcboard.usersSys.size() != tempora::UsersSysSize(record.usersSysVersion)) {
    __builtin_trap();
  }
  return tempora::EncodeUsersSys(record, "12:34:56", 9932);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tempora::ByteView bytes = tempora::fuzz::BytesOf(data, size);
  try {
    const auto once = RoundTrip(bytes);
    const auto twice = RoundTrip(once);
    if (once != twice) __builtin_trap();
  } catch (const tempora::Fault&) {
    if (size >= tempora::kUsersSysLongSize) __builtin_trap();
  }
  return 0;
}
