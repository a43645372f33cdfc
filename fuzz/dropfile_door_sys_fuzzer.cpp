// DOOR.SYS decoding on arbitrary bytes, and its write-back round trip.
#include "dropfile/door_sys.h"
#include "fuzz_input.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tempora::fuzz::TextRoundTrip(
      data, size,
      [](std::string_view bytes, tempora::SessionRecord& record) {
        tempora::DecodeDoorSys(bytes, tempora::fuzz::FixtureMoment(), record);
      },
      [](const tempora::SessionRecord& record) { return tempora::EncodeDoorSys(record); },
      [](const tempora::SessionRecord& first, tempora::SessionRecord& next) {
        // A last-call date that is not mm/dd/yy is cut afresh on every read.
        next.lastCallDate = first.lastCallDate;
      });
}
