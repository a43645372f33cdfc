/*
 * Decoding reads the length, payload bits and smallest allowed value from the first byte, adds six
 * bits per continuation byte and judges the value only once complete; encoding splits a code point
 * back into the same layout.
 */
#include "machine/utf8.h"

namespace tempora {
namespace {

struct Lead {
  std::size_t length;  // 0: the byte cannot lead a sequence
  char32_t bits;
  char32_t minimum;  // the smallest code point a sequence of this length may carry
};

constexpr Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, byte, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, byte & 0x1Fu, 0x80};
  if (byte >= 0xE0 && byte <= 0xEF) return {3, byte & 0x0Fu, 0x800};
  if (byte >= 0xF0 && byte <= 0xF4) return {4, byte & 0x07u, 0x10000};
  return {0, 0, 0};  // a continuation byte, C0, C1 or F5-FF
}

}  // namespace

Utf8Char DecodeUtf8At(std::string_view bytes) {
  const Lead lead = LeadOf(static_cast<unsigned char>(bytes[0]));
  if (lead.length == 0) return {Utf8Char::Kind::kBroken, 1};
  char32_t cp = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    // Tested before bytes[i] is read: E2 82 alone gives kIncomplete with length 2, while E2 41
    // gives kBroken with length 1, so 41 is decoded next.
    if (i == bytes.size()) return {Utf8Char::Kind::kIncomplete, i};
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {Utf8Char::Kind::kBroken, i};
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // Lead and continuation checks still let through E0 80 80 (0, below 0x800), ED A0 80 (0xD800)
  // and F4 90 80 80 (0x110000).
  const bool wellFormed = cp >= lead.minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  if (!wellFormed) return {Utf8Char::Kind::kIllFormed, lead.length};
  return {Utf8Char::Kind::kChar, lead.length, cp};
}

// Encodes cp without the decoder's range checks, so it must already be a valid code point; 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace tempora
