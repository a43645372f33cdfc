// DOOR32.SYS decoding on arbitrary bytes. A Fault is the expected answer to bad
// input; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dropfile/door32.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tempora::fuzz::TextOf(data, size);
  tempora::SessionRecord record;
  try {
    tempora::DecodeDoor32Sys(bytes, tempora::fuzz::FixtureMoment(), record);
  } catch (const tempora::Fault&) {
  }
  return 0;
}
