/*
 * Passes input byte by byte through the decoder and output whole through the encoder.
 */
#include "machine/utf8_line.h"

namespace tempora {

int Utf8Line::ReadPortChar() {
  for (;;) {
    const int raw = inner_.ReadPortChar();
    if (raw == 0) return 0;
    const auto result = decoder_.Feed(static_cast<unsigned char>(raw));
    // A decoded 0 is skipped, since the caller would take it for no input.
    if (result.kind == Utf8InputDecoder::Kind::kByte && result.byte != 0) return result.byte;
  }
}

void Utf8Line::SendPortText(std::string_view bytes) {
  wire_.clear();
  encoder_.Encode(bytes, wire_);
  inner_.SendPortText(wire_);
}

}  // namespace tempora
