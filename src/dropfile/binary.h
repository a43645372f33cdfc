#pragma once
// Fixed-size binary records read and written field by field: every number is
// little-endian at a named offset, every text field is a run of bytes of a
// fixed width. Nothing here overlays a struct on the bytes, so the layout is
// exactly what the offsets say on every compiler and host.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tempora {

using ByteView = std::span<const std::byte>;
using MutableByteView = std::span<std::byte>;

// A field of a record: where it starts and how many bytes it takes.
struct Field {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t end() const { return offset + width; }
};

// Callers index records whose size they have checked; the helpers below are
// only ever handed fields that lie inside the record (the layouts
// static_assert that), so they do no bounds checks of their own.

inline std::uint8_t GetByte(ByteView bytes, Field f) {
  return static_cast<std::uint8_t>(bytes[f.offset]);
}

inline std::int16_t GetInt16(ByteView bytes, Field f) {
  const auto lo = static_cast<std::uint16_t>(bytes[f.offset]);
  const auto hi = static_cast<std::uint16_t>(bytes[f.offset + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

inline std::int32_t GetInt32(ByteView bytes, Field f) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    v |= static_cast<std::uint32_t>(bytes[f.offset + i]) << (8 * i);
  }
  return static_cast<std::int32_t>(v);
}

// All the bytes of a text field, NULs and blanks included.
inline std::string GetText(ByteView bytes, Field f) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + f.offset), f.width);
}

inline void PutByte(MutableByteView bytes, Field f, std::uint8_t v) {
  bytes[f.offset] = static_cast<std::byte>(v);
}

// Stores the low 16 bits of `v`.
inline void PutInt16(MutableByteView bytes, Field f, std::int32_t v) {
  const auto u = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu);
  bytes[f.offset] = static_cast<std::byte>(u & 0xFFu);
  bytes[f.offset + 1] = static_cast<std::byte>(u >> 8);
}

inline void PutInt32(MutableByteView bytes, Field f, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[f.offset + i] = static_cast<std::byte>((u >> (8 * i)) & 0xFFu);
  }
}

// Stores `text` blank-padded on the right, or cut to the field's width.
inline void PutText(MutableByteView bytes, Field f, std::string_view text) {
  for (std::size_t i = 0; i < f.width; ++i) {
    bytes[f.offset + i] = static_cast<std::byte>(i < text.size() ? text[i] : ' ');
  }
}

// Stores exactly the field's bytes of `raw` (which must be that wide).
inline void PutRaw(MutableByteView bytes, Field f, ByteView raw) {
  for (std::size_t i = 0; i < f.width; ++i) bytes[f.offset + i] = raw[i];
}

template <std::size_t N>
std::array<std::byte, N> GetRaw(ByteView bytes, Field f) {
  std::array<std::byte, N> out{};
  for (std::size_t i = 0; i < N && i < f.width; ++i) out[i] = bytes[f.offset + i];
  return out;
}

// Bytes of a text, for building records in tests and fixtures.
inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

}  // namespace tempora
