/*
 * Turns the bytes of a text drop file into numbered lines and back, and cuts fields out of those
 * lines. SplitLines copies each line into its own string, while the cutting helpers return views
 * that stay valid only as long as the text they were given. LineEndOf picks the ending that
 * JoinLines then puts after each line.
 */
#include "dropfile/text_lines.h"

namespace tempora {

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string_view Left(std::string_view text, std::size_t count) { return text.substr(0, count); }

std::string_view Right(std::string_view text, std::size_t count) {
  // Compared first because text.size() - count is unsigned and would wrap round for a short text.
  return count >= text.size() ? text : text.substr(text.size() - count);
}

std::string_view Mid(std::string_view text, std::size_t from, std::size_t count) {
  // The test keeps substr from throwing when `from` lies past the end.
  return from >= text.size() ? std::string_view{} : text.substr(from, count);
}

std::vector<std::string> SplitLines(std::string_view bytes, std::size_t lineCount, bool trim) {
  std::vector<std::string> lines;
  lines.reserve(lineCount);
  std::size_t pos = 0;
  while (lines.size() < lineCount && pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    std::string_view line =
        bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    lines.emplace_back(trim ? TrimBlanks(line) : line);
    if (end == std::string_view::npos) break;
    pos = end + 1;
    // Steps over the second half of a CR LF pair, which would otherwise count as an extra empty
    // line.
    if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  // Pads a short file with empty strings, so callers can index up to lineCount.
  lines.resize(lineCount);
  return lines;
}

std::string_view LineEndOf(std::string_view bytes) {
  const std::size_t end = bytes.find_first_of("\r\n");
  return end != std::string_view::npos && bytes[end] == '\n' ? "\n" : "\r\n";
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += lineEnd;
  }
  return bytes;
}

}  // namespace tempora
