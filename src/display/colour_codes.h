#pragma once
// The in-text colour-code language: a marker character, the text it colours,
// the same marker again, optionally preceded by "*" (normal intensity), "%"
// (blink) or both. Turns a text into the styled form that colour ANSI callers
// receive and the plain form everyone else sees. Pure: no output.
#include <optional>
#include <string>
#include <string_view>

namespace tempora {

// The bright colour a marker character stands for, or nothing when the
// character is no marker.
std::optional<int> MarkerColour(char c);

struct CodedText {
  std::string styled;  // colour prefix, text and code sequences
  std::string plain;   // the text with the codes taken out
  friend bool operator==(const CodedText&, const CodedText&) = default;
};

struct CodeOptions {
  int fore = 7;
  int back = 0;
  bool blink = false;
  bool codes = false;       // interpret codes at all
  bool literal = false;     // the styled text keeps its markers (echo of typed keys)
  bool monochrome = false;  // every colour prefix is bright white on black
};

CodedText ApplyColourCodes(std::string_view text, const CodeOptions& options);

}  // namespace tempora
