// File access and text rules for the PCBoard formats.
#include "dropfile/pcboard_files.h"

#include <fcntl.h>

#include <cmath>

#include "dropfile/drop_file.h"
#include "dropfile/drop_file_io.h"
#include "dropfile/number_text.h"
#include "dropfile/text_lines.h"
#include "machine/fault.h"
#include "machine/files.h"

namespace tempora::pcboard_detail {
namespace {

// The file opened once: the name as given, or the one OpenablePath finds.
UniqueFd OpenOrThrow(std::string_view bbsPath, int flags, int location) {
  if (bbsPath.empty()) throw Fault(err::FileNotFound, location, "empty path");
  std::string opened;
  RegularFile file = OpenBbsFile(bbsPath, opened, flags);
  RequireRegularFile(file, opened, location);
  return std::move(file.fd);
}

std::vector<std::byte> ReadFrom(const UniqueFd& fd, std::string_view bbsPath, std::size_t offset,
                                std::size_t size, int location) {
  std::vector<std::byte> bytes(size);
  bytes.resize(PreadFull(fd.get(), bytes, static_cast<off_t>(offset), location, bbsPath));
  return bytes;
}

}  // namespace

std::vector<std::byte> ReadAt(std::string_view bbsPath, std::size_t offset, std::size_t size,
                              int location) {
  return ReadFrom(OpenOrThrow(bbsPath, O_RDONLY, location), bbsPath, offset, size, location);
}

std::vector<std::byte> ReadDropFileAt(std::string_view bbsPath, std::size_t offset,
                                      std::size_t size, int location) {
  std::string opened;
  const RegularFile file = bbsPath.empty() ? RegularFile{} : OpenBbsFile(bbsPath, opened);
  if (!file) throw MissingDropFile(location, HostPath(bbsPath));
  return ReadFrom(file.fd, bbsPath, offset, size, location);
}

void WriteAt(std::string_view bbsPath, std::size_t offset, ByteView bytes, int location) {
  UniqueFd fd = OpenOrThrow(bbsPath, O_WRONLY, location);
  PwriteFull(fd.get(), bytes, static_cast<off_t>(offset), location, bbsPath);
}

std::string ReadLeadingLines(std::string_view bbsPath, std::size_t lines, int location) {
  UniqueFd fd = OpenOrThrow(bbsPath, O_RDONLY, location);
  std::string text;
  char chunk[4096];
  std::size_t ends = 0;  // line ends seen so far
  for (;;) {
    const std::size_t n = ReadSome(fd.get(), chunk, location, bbsPath);
    if (n == 0) break;
    text.append(chunk, n);
    for (std::size_t i = 0; i < n; ++i) {
      if (chunk[i] == '\r' || chunk[i] == '\n') ++ends;
    }
    // A CR LF pair counts twice above, so this errs on reading a little more.
    // The cap keeps a file without line ends (or a device) from filling memory.
    if (ends > 2 * lines || text.size() >= kMaxDropFileBytes) break;
  }
  return text;
}

std::vector<std::string_view> LeadingLines(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size() && lines.size() < limit) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(pos, end - pos));
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    pos = end;
  }
  return lines;
}

std::string CleanText(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '\0') c = ' ';
  }
  return std::string(TrimBlanks(s));
}

std::string_view CharsAt(std::string_view text, std::size_t start, std::size_t length) {
  if (start == 0 || start > text.size()) return {};
  return text.substr(start - 1, length);
}

int SmallNumber(std::string_view text) {
  const double v = std::nearbyint(ParseNumber(text));
  // Guards only against absurd input; the fields are one or two characters.
  if (!(v >= -32768.0 && v <= 32767.0)) return 0;
  return static_cast<int>(v);
}

std::uint8_t ByteOrOverflow(std::int32_t value, int location, const char* what) {
  if (value < 0 || value > 255) throw Fault(err::Overflow, location, what);
  return static_cast<std::uint8_t>(value);
}

}  // namespace tempora::pcboard_detail
