#include "machine/caller_utf8.h"

#include <array>
#include <cstring>

#include "machine/cp437.h"
#include "machine/utf8.h"

namespace tempora {
namespace {

constexpr unsigned char kEsc = 0x1B;

// Bytes that act on the caller's terminal rather than show a glyph.
constexpr bool SentAsControl(unsigned char c) {
  return c == 0x00 || c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D ||
         c == kEsc;
}

// The UTF-8 form of every CP437 byte, made once: the encoder's inner loop is
// one lookup and one append per byte.
struct EncodedByte {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
};

std::array<EncodedByte, 256> MakeEncodingTable() {
  std::array<EncodedByte, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::string utf8;
    if (SentAsControl(static_cast<unsigned char>(c))) {
      utf8 = std::string(1, static_cast<char>(c));
    } else {
      AppendUtf8(utf8, kCp437ToUnicode[c]);
    }
    for (std::size_t i = 0; i < utf8.size(); ++i) table[c].bytes[i] = utf8[i];
    table[c].size = static_cast<std::uint8_t>(utf8.size());
  }
  return table;
}

const std::array<EncodedByte, 256>& EncodingTable() {
  static const std::array<EncodedByte, 256> table = MakeEncodingTable();
  return table;
}

}  // namespace

bool IsUtf8CharsetName(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper == "UTF-8" || upper == "UTF8" || upper == "CSUTF8";
}

void Utf8OutputEncoder::Encode(std::string_view cp437, std::string& out) {
  const auto& table = EncodingTable();
  // Room for the longest form of every byte (three bytes, as every CP437
  // character lies in the BMP) and the slack of the last four-byte copy.
  const std::size_t start = out.size();
  out.resize(start + cp437.size() * 3 + 1);
  char* const first = out.data() + start;
  char* w = first;
  for (std::size_t i = 0; i < cp437.size();) {
    if (state_ == State::kText) {
      // CP437 and ASCII agree from blank to tilde: a run of those bytes is
      // its own UTF-8 and goes out in one copy.
      std::size_t end = i;
      while (end < cp437.size() && cp437[end] >= 0x20 && cp437[end] < 0x7F) ++end;
      if (end > i) {
        std::memcpy(w, cp437.data() + i, end - i);
        w += end - i;
        i = end;
        continue;
      }
    }
    const char ch = cp437[i++];
    const auto c = static_cast<unsigned char>(ch);
    // Inside an escape sequence the bytes go out as they are; a byte that
    // cannot belong to one ends it and is shown as text again.
    switch (state_) {
      case State::kEscape:
        if (c == '[') {
          state_ = State::kCsi;
          *w++ = ch;
          continue;
        }
        state_ = State::kText;
        if (c >= 0x20 && c < 0x7F) {  // a two-byte sequence such as ESC 7
          *w++ = ch;
          continue;
        }
        break;
      case State::kCsi:
        if (c < 0x80) {
          if (c >= 0x40 && c <= 0x7E) state_ = State::kText;  // the final byte
          if (c == kEsc) state_ = State::kEscape;
          *w++ = ch;
          continue;
        }
        state_ = State::kText;
        break;
      case State::kText:
        break;
    }
    if (c == kEsc) state_ = State::kEscape;
    const EncodedByte& e = table[c];
    std::memcpy(w, e.bytes.data(), e.bytes.size());
    w += e.size;
  }
  out.resize(start + static_cast<std::size_t>(w - first));
}

Utf8InputDecoder::Result Utf8InputDecoder::Feed(unsigned char byte) {
  pending_[size_++] = static_cast<char>(byte);
  Utf8Char c = DecodeUtf8At(std::string_view(pending_.data(), size_));
  if (c.kind == Utf8Char::Kind::kBroken && size_ > 1) {
    // The sequence broke off at this byte, which may lead a new one.
    pending_[0] = static_cast<char>(byte);
    size_ = 1;
    c = DecodeUtf8At(std::string_view(pending_.data(), size_));
  }
  if (c.kind == Utf8Char::Kind::kIncomplete) return {Kind::kIncomplete};
  size_ = 0;
  if (c.kind != Utf8Char::Kind::kChar) return {Kind::kDropped};
  if (c.codePoint < 0x80) return {Kind::kByte, static_cast<unsigned char>(c.codePoint)};
  if (const auto cp437 = UnicodeToCp437(c.codePoint)) return {Kind::kByte, *cp437};
  return {Kind::kDropped};
}

}  // namespace tempora
