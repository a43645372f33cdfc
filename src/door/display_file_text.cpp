#include "door/display_file_text.h"

namespace tempora {
namespace {

constexpr std::size_t kBlockBytes = 256;
// The final bytes after ESC [ that mark a cursor-moving screen, in both cases.
constexpr std::string_view kCursorFinals = "ABCDSabcds";

}  // namespace

std::vector<std::string> SplitDisplayLines(std::string_view bytes) {
  DisplayLineSplitter splitter;
  splitter.Feed(bytes);
  splitter.Finish();
  std::vector<std::string> lines;
  std::string line;
  while (splitter.Next(line)) lines.push_back(line);
  return lines;
}

void DisplayLineSplitter::Feed(std::string_view bytes) {
  // What was taken already goes, once it is most of the buffer.
  if (at_ > 0 && at_ >= buffer_.size() / 2) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  buffer_.append(bytes);
}

bool DisplayLineSplitter::Next(std::string& line) {
  if (at_ >= buffer_.size()) return false;
  const std::size_t end = buffer_.find_first_of("\r\n", at_);
  if (end == std::string::npos) {
    if (!finished_) return false;
    line.assign(buffer_, at_, std::string::npos);
    at_ = buffer_.size();
    return true;
  }
  std::size_t next = end + 1;
  if (buffer_[end] == '\r') {
    if (next == buffer_.size() && !finished_) return false;
    if (next < buffer_.size() && buffer_[next] == '\n') ++next;
  }
  line.assign(buffer_, at_, end - at_);
  at_ = next;
  return true;
}

bool HasCursorMovement(std::string_view line) {
  // Looked at in place: every line of a display file comes through here.
  for (std::size_t at = line.find('\x1b'); at != std::string_view::npos && at + 2 < line.size();
       at = line.find('\x1b', at + 1)) {
    if (line[at + 1] == '[' && kCursorFinals.find(line[at + 2]) != std::string_view::npos)
      return true;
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
