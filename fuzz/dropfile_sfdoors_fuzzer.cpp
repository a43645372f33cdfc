// SFDOORS.DAT decoding on arbitrary bytes, and its write-back round trip.
#include "dropfile/sfdoors.h"
#include "fuzz_input.h"
#include "text_round_trip.h"

// Decodes the input, then its re-encoding; a Fault is tolerated only from the first decode.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // With the default single round, the second encoding must already equal the first.
  return tempora::fuzz::TextRoundTrip(
      data, size,
      [](std::string_view bytes, tempora::SessionRecord& record) {
        tempora::DecodeSfdoorsDat(bytes, tempora::fuzz::FixtureMoment(), record);
      },
      [](const tempora::SessionRecord& record) { return tempora::EncodeSfdoorsDat(record); },
      tempora::fuzz::NothingToSettle);
}
