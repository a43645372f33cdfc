// CALLINFO.BBS decoding on arbitrary bytes, and its write-back round trip.
#include "dropfile/callinfo.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tempora::fuzz::TextRoundTrip(
      data, size,
      [](std::string_view bytes, tempora::SessionRecord& record) {
        tempora::DecodeCallinfoBbs(bytes, record);
      },
      [](const tempora::SessionRecord& record) { return tempora::EncodeCallinfoBbs(record); },
      tempora::fuzz::NothingToSettle);
}
