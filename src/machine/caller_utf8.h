#pragma once
// A caller on a UTF-8 terminal, as pure byte work (no I/O here).
//
// Output: the door's CP437 bytes become the Unicode characters the PC shows
// for them, the glyphs of the control positions included, except the
// controls the door sends as controls (NUL, BEL, BS, TAB, LF, FF, CR, ESC).
// Escape sequences pass unchanged, also when a write splits one.
//
// Input: the caller's UTF-8 becomes CP437, one byte per character. A
// character with no CP437 form (an emoji, a combining accent, a glyph of a
// control position), and any byte that is not well-formed UTF-8, is dropped;
// ASCII, controls and escape sequences pass unchanged.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tempora {

// True for the names of UTF-8 in IANA's registry ("UTF-8", "csUTF8"), and
// the common "UTF8", in any case and with blanks around them.
bool IsUtf8CharsetName(std::string_view name);

class Utf8OutputEncoder {
 public:
  // Appends the UTF-8 form of `cp437` to `out`.
  void Encode(std::string_view cp437, std::string& out);

 private:
  enum class State : std::uint8_t { kText, kEscape, kCsi };
  State state_ = State::kText;
};

class Utf8InputDecoder {
 public:
  enum class Kind : std::uint8_t { kIncomplete, kDropped, kByte };
  struct Result {
    Kind kind;
    unsigned char byte = 0;  // the CP437 byte when kind is kByte
  };

  // Takes one received byte. A sequence that breaks off is dropped, and the
  // byte that broke it starts afresh.
  Result Feed(unsigned char byte);

 private:
  std::array<char, 4> pending_{};  // the sequence so far
  std::size_t size_ = 0;
};

}  // namespace tempora
