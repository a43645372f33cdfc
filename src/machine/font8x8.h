#pragma once
// An 8x8 PC-style font for codes 0-127, for the large-letter banner.
#include <array>
#include <cstdint>

namespace tempora {

using Glyph8x8 = std::array<std::uint8_t, 8>;
extern const std::array<Glyph8x8, 128> kFont8x8;

}  // namespace tempora
