#pragma once
// What every fuzz target starts from: libFuzzer's input as the text or the
// bytes a decoder takes, after the leading bytes some targets read as their
// options; and the moment the text drop files are read at.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dropfile/binary.h"
#include "dropfile/time_keeping.h"

namespace tempora::fuzz {

// The input from byte `skip` on, as text; empty when it is no longer.
inline std::string_view TextOf(const std::uint8_t* data, std::size_t size, std::size_t skip = 0) {
  if (skip >= size) return {};
  return {reinterpret_cast<const char*>(data) + skip, size - skip};
}

inline ByteView BytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const std::byte*>(data), size};
}

inline const ReadMoment& FixtureMoment() {
  static const ReadMoment moment{"16:20", "03-15-95"};
  return moment;
}

}  // namespace tempora::fuzz
