// DORINFOx.DEF decoding on arbitrary bytes, and its write-back round trip.
#include "dropfile/dorinfo.h"
#include "fuzz_input.h"
#include "text_round_trip.h"

// Bytes that fault on the first read pass; otherwise the encoded record must decode again and
// re-encode identically.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tempora::fuzz::TextRoundTrip(
      data, size,
      [](std::string_view bytes, tempora::SessionRecord& record) {
        // Path and moment stay fixed, so successive reads differ only in their bytes.
        tempora::DecodeDorinfoDef(bytes, "/bbs/DORINFO2.DEF", tempora::fuzz::FixtureMoment(),
                                  record);
      },
      [](const tempora::SessionRecord& record) { return tempora::EncodeDorinfoDef(record); },
      tempora::fuzz::NothingToSettle);
}
