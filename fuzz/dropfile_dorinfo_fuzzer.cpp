// DORINFOx.DEF decoding on arbitrary bytes, and its write-back round trip.
#include "dropfile/dorinfo.h"
#include "text_round_trip.h"

namespace {

// A constant, not the clock: the first read and the re-read must get the same moment for their
// encodings to be comparable.
const tempora::ReadMoment kMoment{"16:20", "03-15-95"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // With `rounds` left at 1, the first re-encoding must already equal the written file.
  return tempora::fuzz::TextRoundTrip(
      data, size,
      [](std::string_view bytes, tempora::SessionRecord& record) {
        tempora::DecodeDorinfoDef(bytes, "/bbs/DORINFO2.DEF", kMoment, record);
      },
      [](const tempora::SessionRecord& record) { return tempora::EncodeDorinfoDef(record); },
      tempora::fuzz::NothingToSettle);
}
