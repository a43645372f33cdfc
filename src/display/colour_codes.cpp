#include "colour_codes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "display/colour.h"
#include "display/display.h"

namespace tempora {
namespace {

struct Marker {
  char ch;
  int colour;  // the bright form; the "*" prefix takes 8 off
};

constexpr auto kMarkers = std::to_array<Marker>({
    {'@', 11},
    {'^', 12},
    {'|', 13},
    {'{', 14},
    {'}', 15},
    {'~', 9},
    {'`', 10},
});

constexpr int kNormalIntensity = 8;
constexpr std::string_view kReset = "\x1b[0m";

bool IsMarker(char c) { return MarkerColour(c).has_value(); }
bool IsPrefixChar(char c) { return c == '*' || c == '%'; }

// "%*" or "*%" at `at`.
bool IsDoublePrefix(const std::string& s, std::size_t at) {
  return at + 1 < s.size() && IsPrefixChar(s[at]) && IsPrefixChar(s[at + 1]) && s[at] != s[at + 1];
}

void EraseFirst(std::string& s, char c) {
  if (auto at = s.find(c); at != std::string::npos) s.erase(at, 1);
}

std::size_t FindMarker(const std::string& s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (IsMarker(s[i])) return i;
  return std::string::npos;
}

std::string Coloured(int fore, int back, bool blink, bool monochrome, std::string_view text) {
  std::string out = ColourPrefix(fore, back, monochrome);
  out += text;
  if (blink) MarkBlink(out, fore);
  return out;
}

// 1-based position of the first "*" or "%" in the text, as the strip starts
// there; with either one absent the scan starts at the first character.
std::size_t StripStart(const std::string& plain) {
  const auto star = plain.find('*');
  const auto percent = plain.find('%');
  if (star == std::string::npos || percent == std::string::npos) return 1;
  return std::min(star, percent) + 1;
}

}  // namespace

std::optional<int> MarkerColour(char c) {
  for (const auto& m : kMarkers)
    if (m.ch == c) return m.colour;
  return std::nullopt;
}

void Display::StripCodes(std::string& text, std::size_t start) {
  // The length is taken once: deletions shorten the text, and the positions
  // past its new end simply match nothing.
  const std::size_t length = text.size();
  for (std::size_t d = std::max<std::size_t>(start, 1); d <= length; ++d) {
    const std::size_t at = d - 1;
    if (IsDoublePrefix(text, at) && at + 2 < text.size() && IsMarker(text[at + 2]))
      text.erase(at, 3);
    if (at + 1 < text.size() && IsPrefixChar(text[at]) && IsMarker(text[at + 1])) text.erase(at, 2);
  }
}

CodedText ApplyColourCodes(std::string_view text, const CodeOptions& o) {
  CodedText out{Coloured(o.fore, o.back, o.blink, o.monochrome, text), std::string(text)};
  if (!o.codes) return out;

  std::string& s = out.styled;
  std::string& plain = out.plain;
  if (plain.find_first_of("*%") != std::string::npos) Display::StripCodes(plain, StripStart(plain));
  if (o.literal) return out;

  std::size_t from = 0;
  while (true) {
    const std::size_t p = FindMarker(s, from);
    if (p == std::string::npos) break;
    const std::size_t q = s.find(s[p], p + 1);
    if (q == std::string::npos) {
      from = p + 1;
      continue;
    }
    int colour = *MarkerColour(s[p]);
    EraseFirst(plain, s[p]);
    EraseFirst(plain, s[p]);

    // The styled text always begins with a 10-character prefix, so a marker
    // is never within the first two characters.
    bool segmentBlinks = false;
    std::size_t headLength = p;
    if (IsDoublePrefix(s, p - 2)) {
      headLength = p - 2;
      segmentBlinks = true;
      colour -= kNormalIntensity;
    } else if (s[p - 1] == '*') {
      headLength = p - 1;
      colour -= kNormalIntensity;
    } else if (s[p - 1] == '%') {
      headLength = p - 1;
      segmentBlinks = true;
    }

    std::string next = s.substr(0, headLength);
    next += kReset;
    next += Coloured(colour, o.back, segmentBlinks, o.monochrome,
                     std::string_view(s).substr(p + 1, q - p - 1));
    next += kReset;
    next += Coloured(o.fore, o.back, o.blink, o.monochrome, std::string_view(s).substr(q + 1));
    s = std::move(next);
    // Go on right after where the opening marker stood: the inserted
    // sequences hold no marker characters, so codes nested inside the
    // segment are found next.
    from = p + 1;
  }
  return out;
}

}  // namespace tempora
