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

// Cuts bytes into the same lines as SplitDisplayLines while they arrive a
// piece at a time, so that a file need not be held whole: a CR that ends
// one piece waits for the next to say whether an LF belongs to it.
class DisplayLineSplitter {
 public:
  void Feed(std::string_view bytes);
  // No more bytes will come: what is left is the last line.
  void Finish() { finished_ = true; }
  // Takes the next whole line; false when none is whole yet (or, after
  // Finish, when none is left).
  bool Next(std::string& line);

 private:
  std::string buffer_;
  std::size_t at_ = 0;
  bool finished_ = false;
};

// True when a line holds ESC "[A", "[B", "[C", "[D" or "[S" in either case
// (cursor up, down, right, left; the lower-case s is cursor save). Colour
// sequences alone do not count.
bool HasCursorMovement(std::string_view line);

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

}  // namespace tempora
