#pragma once
// A file's bytes read or written whole, for tests that look at files by
// path rather than through a Session. A file that cannot be read reads as
// empty.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tempora::test {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace tempora::test
