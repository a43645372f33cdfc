#include "door/display_file_text.h"

#include <array>

#include "door/configuration.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

constexpr std::size_t kBlockBytes = 256;
constexpr auto kCursorMarkers =
    std::to_array<std::string_view>({"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[S"});

}  // namespace

std::vector<std::string> SplitDisplayLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  while (TakeLine(bytes, line)) lines.push_back(line);
  return lines;
}

bool HasCursorMovement(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string upper = UpperAscii(line);
    for (std::string_view marker : kCursorMarkers) {
      if (upper.find(marker) != std::string::npos) return true;
    }
  }
  return false;
}

std::vector<RawBlock> RawBlocks(std::size_t size) {
  std::vector<RawBlock> blocks;
  // `position` is 1-based, as the file is read.
  std::size_t position = 1;
  while (size > 0) {
    if (position + kBlockBytes > size) {
      if (size > position) blocks.push_back({position - 1, size - position});
      break;
    }
    blocks.push_back({position - 1, kBlockBytes});
    position += kBlockBytes;
  }
  return blocks;
}

}  // namespace tempora
