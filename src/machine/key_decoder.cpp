#include "machine/key_decoder.h"

#include <algorithm>
#include <cstdint>

#include "machine/cp437.h"
#include "machine/keyboard.h"
#include "machine/utf8.h"

namespace tempora {

namespace {

constexpr char kEsc = '\x1b';

std::string Ext(unsigned char scan) { return key::Extended(scan); }

// PC scan codes of the Alt keys: letters, then the top-row digits.
constexpr unsigned char kAltLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt + byte as a key text, or empty when that byte has no Alt key.
std::string AltKey(unsigned char c) {
  if (c >= 'a' && c <= 'z') return Ext(kAltLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Ext(kAltLetterScan[c - 'A']);
  if (c >= '1' && c <= '9') return Ext(static_cast<unsigned char>(0x78 + (c - '1')));
  if (c == '0') return Ext(0x81);
  return {};
}

// One plain byte as the PC keyboard gives it.
std::string PlainKey(unsigned char c) {
  switch (c) {
    case 0x7F:
      return "\x08";  // DEL from most terminals is the Backspace key
    case '\n':
      return "\r";
    default:
      return std::string(1, static_cast<char>(c));
  }
}

// Length of a complete CSI (ESC [ params intermediates final) at the start
// of `s`; 0 when it is cut short, or the bytes before the first byte that
// cannot belong to it.
std::size_t CsiLength(std::string_view s, bool* complete) {
  std::size_t i = 2;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x30 &&
         static_cast<unsigned char>(s[i]) <= 0x3F)
    ++i;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 &&
         static_cast<unsigned char>(s[i]) <= 0x2F)
    ++i;
  if (i == s.size()) {
    *complete = false;
    return s.size();
  }
  *complete = true;
  const auto final = static_cast<unsigned char>(s[i]);
  return final >= 0x40 && final <= 0x7E ? i + 1 : i;
}

}  // namespace

const std::vector<KeySequence>& DefaultKeySequences() {
  static const std::vector<KeySequence> table = [] {
    struct Entry {
      const char* bytes;
      unsigned char scan;
    };
    const Entry entries[] = {
        {"\x1b[A", key::Up},   {"\x1bOA", key::Up},    {"\x1b[B", key::Down},
        {"\x1bOB", key::Down}, {"\x1b[C", key::Right}, {"\x1bOC", key::Right},
        {"\x1b[D", key::Left}, {"\x1bOD", key::Left},  {"\x1b[H", key::Home},
        {"\x1bOH", key::Home}, {"\x1b[1~", key::Home}, {"\x1b[7~", key::Home},
        {"\x1b[F", 0x4F},      {"\x1bOF", 0x4F},       {"\x1b[4~", 0x4F},
        {"\x1b[8~", 0x4F},     {"\x1b[2~", 0x52},      {"\x1b[3~", 0x53},
        {"\x1b[5~", 0x49},     {"\x1b[6~", 0x51},      {"\x1bOP", 0x3B},
        {"\x1b[11~", 0x3B},    {"\x1b[[A", 0x3B},      {"\x1bOQ", 0x3C},
        {"\x1b[12~", 0x3C},    {"\x1b[[B", 0x3C},      {"\x1bOR", key::F3},
        {"\x1b[13~", key::F3}, {"\x1b[[C", key::F3},   {"\x1bOS", key::F4},
        {"\x1b[14~", key::F4}, {"\x1b[[D", key::F4},   {"\x1b[15~", key::F5},
        {"\x1b[[E", key::F5},  {"\x1b[17~", key::F6},  {"\x1b[18~", key::F7},
        {"\x1b[19~", key::F8}, {"\x1b[20~", key::F9},  {"\x1b[21~", key::F10},
        {"\x1bOM", 0},
    };
    std::vector<KeySequence> t;
    for (const Entry& e : entries)
      t.push_back({e.bytes, e.scan == 0 ? std::string("\r") : Ext(e.scan)});
    return t;
  }();
  return table;
}

void KeyDecoder::AddSequence(std::string bytes, std::string key) {
  if (bytes.size() < 2 || bytes[0] != kEsc) return;
  for (const KeySequence& s : table_) {
    if (s.bytes == bytes) return;
  }
  table_.push_back({std::move(bytes), std::move(key)});
}

std::size_t KeyDecoder::Match(std::string* key, bool* prefix) const {
  std::size_t best = 0;
  *prefix = false;
  for (const KeySequence& s : table_) {
    if (pending_.size() >= s.bytes.size()) {
      if (s.bytes.size() > best && pending_.compare(0, s.bytes.size(), s.bytes) == 0) {
        best = s.bytes.size();
        *key = s.key;
      }
    } else if (s.bytes.compare(0, pending_.size(), pending_) == 0) {
      *prefix = true;
    }
  }
  return best;
}

KeyDecoder::Status KeyDecoder::Next(std::string& key, bool escapeTimeOver) {
  while (!pending_.empty()) {
    const auto lead = static_cast<unsigned char>(pending_[0]);
    if (lead >= 0x80) {
      const Utf8Char c = DecodeUtf8At(pending_);
      if (c.kind == Utf8Char::Kind::kIncomplete && !escapeTimeOver) return Status::kIncomplete;
      // What is no character is dropped, and only its own bytes: a byte that
      // broke a sequence off is a key of its own.
      pending_.erase(0, c.length);
      const auto byte =
          c.kind == Utf8Char::Kind::kChar ? UnicodeToCp437(c.codePoint) : std::nullopt;
      if (!byte) continue;
      key.assign(1, static_cast<char>(*byte));
      return Status::kKey;
    }
    if (lead != static_cast<unsigned char>(kEsc)) {
      key = PlainKey(lead);
      pending_.erase(0, 1);
      return Status::kKey;
    }

    bool prefix = false;
    const std::size_t matched = Match(&key, &prefix);
    if (prefix && !escapeTimeOver) return Status::kIncomplete;
    if (matched > 0) {
      pending_.erase(0, matched);
      return Status::kKey;
    }
    if (pending_.size() == 1) {
      if (!escapeTimeOver) return Status::kIncomplete;
      key = "\x1b";
      pending_.clear();
      return Status::kKey;
    }
    const char second = pending_[1];
    if (second == '[') {
      bool complete = false;
      const std::size_t len = CsiLength(pending_, &complete);
      if (!complete && !escapeTimeOver) return Status::kIncomplete;
      pending_.erase(0, len);  // not a key we know: dropped whole
      continue;
    }
    if (second == 'O' && pending_.size() >= 3) {
      pending_.erase(0, 3);
      continue;
    }
    if (second == 'O' && !escapeTimeOver) return Status::kIncomplete;
    if (std::string alt = AltKey(static_cast<unsigned char>(second)); !alt.empty()) {
      key = std::move(alt);
      pending_.erase(0, 2);
      return Status::kKey;
    }
    key = "\x1b";  // ESC, then the next byte as a key of its own
    pending_.erase(0, 1);
    return Status::kKey;
  }
  return Status::kEmpty;
}

}  // namespace tempora
