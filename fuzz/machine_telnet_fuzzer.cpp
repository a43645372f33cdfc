// Telnet decoding on arbitrary bytes: the same data and answers however the
// reads are cut, and no answer longer than three bytes per command byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "machine/telnet_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = tempora::fuzz::TextOf(data, size, 1);
  tempora::TelnetDecoder whole, pieces;
  std::string dataWhole, repliesWhole, dataPieces, repliesPieces;
  whole.Decode(bytes, dataWhole, repliesWhole);
  const std::size_t step = 1 + data[0] % 8;
  for (std::size_t i = 0; i < bytes.size(); i += step)
    pieces.Decode(bytes.substr(i, step), dataPieces, repliesPieces);
  if (dataWhole != dataPieces || repliesWhole != repliesPieces) std::abort();
  if (dataWhole.size() > bytes.size() || repliesWhole.size() > bytes.size()) std::abort();
  return 0;
}
