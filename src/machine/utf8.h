#pragma once
// UTF-8, both ways, as pure byte work: the one decoder behind the sysop's
// keyboard, a UTF-8 caller's line and UTF-8 text in files, and the encoder
// behind every UTF-8 output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tempora {

struct Utf8Char {
  enum class Kind : std::uint8_t {
    kChar,        // a well-formed character: `codePoint`, `length` bytes
    kIllFormed,   // a whole sequence that is no character (an overlong form,
                  // a surrogate, beyond U+10FFFF): `length` bytes
    kBroken,      // bytes that begin no whole sequence: a byte that cannot
                  // lead one, or a lead whose continuation stops early;
                  // `length` stops before the byte that may begin the next
    kIncomplete,  // the bytes end inside a sequence that may yet be whole
  };
  Kind kind;
  std::size_t length;
  char32_t codePoint = 0;
};

// The character at the start of `bytes`, which must not be empty.
Utf8Char DecodeUtf8At(std::string_view bytes);

void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace tempora
