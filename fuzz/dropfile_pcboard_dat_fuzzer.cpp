// PCBOARD.DAT decoding on arbitrary text: a Fault for too few lines is the
// only failure allowed, and line 29 is taken whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dropfile/pcboard.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tempora::fuzz::TextOf(data, size);
  tempora::SessionRecord record;
  record.pcbSysopFlag = size > 0 && (data[0] & 1) ? "S" : "";
  const std::string flagBefore = record.pcbSysopFlag;
  try {
    tempora::DecodePcboardDat(text, record, 50);
    if (record.usersFilePath.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (!flagBefore.empty() && record.pcbSysopFlag != flagBefore) __builtin_trap();
    if (record.recordLocking != 0 && record.recordLocking != -1) __builtin_trap();
  } catch (const tempora::Fault& f) {
    if (f.errorNumber() != tempora::err::InputPastEnd) __builtin_trap();
  }
  return 0;
}
