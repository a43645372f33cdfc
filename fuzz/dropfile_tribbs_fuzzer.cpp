// TRIBBS.SYS decoding on arbitrary bytes, and its write-back round trip.
// A locked speed of "LOCAL" with a connect speed that is not goes out as "0",
// which the next read takes as the connect speed: one more round settles it.
#include "dropfile/tribbs.h"
#include "fuzz_input.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tempora::fuzz::TextRoundTrip(
      data, size,
      [](std::string_view bytes, tempora::SessionRecord& record) {
        tempora::DecodeTribbsSys(bytes, tempora::fuzz::FixtureMoment(), record);
      },
      [](const tempora::SessionRecord& record) { return tempora::EncodeTribbsSys(record); },
      tempora::fuzz::NothingToSettle, 2);
}
