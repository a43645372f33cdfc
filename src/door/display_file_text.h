#pragma once
// How display files are cut up: text lines, the cursor-movement test, and
// the 256-byte blocks of a raw file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tempora {

// The file's lines, kept as they are: a line ends at CR, LF or CR LF; a last
// line without an end still counts, an empty file has none.
std::vector<std::string> SplitDisplayLines(std::string_view bytes);

// True when a line holds ESC "[A", "[B", "[C", "[D" or "[S" in either case
// (cursor up, down, right, left; the lower-case s is cursor save). Colour
// sequences alone do not count.
bool HasCursorMovement(const std::vector<std::string>& lines);

struct RawBlock {
  std::size_t offset = 0;
  std::size_t length = 0;
  friend bool operator==(const RawBlock&, const RawBlock&) = default;
};

// The blocks a file of `size` bytes is sent in: 256 bytes each while a
// whole block fits before the file's last byte; the last block stops short
// of that byte, so the final byte of the file (a DOS end-of-file mark) is
// never sent. Empty blocks are left out.
std::vector<RawBlock> RawBlocks(std::size_t size);
// How many bytes of a raw file of `size` bytes those blocks send.
inline std::size_t RawSendLength(std::size_t size) { return size > 0 ? size - 1 : 0; }

// The DOS end-of-file byte (^Z). ANSI editors put a SAUCE record (title,
// author, picture size) after it, which a DOS type command never showed: a
// display file is sent up to its first ^Z, and the ^Z itself not.
inline constexpr char kEndOfFile = '\x1a';
// `bytes` up to their first ^Z, or whole when they have none.
inline std::string_view BeforeEndOfFile(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kEndOfFile));
}

}  // namespace tempora
