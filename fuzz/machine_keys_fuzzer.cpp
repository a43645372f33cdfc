// The key decoder on arbitrary bytes: every key is one byte or NUL + scan
// code, and nothing is left over once the escape time has run out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "machine/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tempora::KeyDecoder decoder;
  decoder.Feed(tempora::fuzz::TextOf(data, size));
  std::string key;
  for (std::size_t guard = 0; guard <= size; ++guard) {
    if (decoder.Next(key, true) != tempora::KeyDecoder::Status::kKey) break;
    if (!(key.size() == 1 || (key.size() == 2 && key[0] == '\0'))) std::abort();
  }
  if (decoder.HasPending()) std::abort();
  return 0;
}
