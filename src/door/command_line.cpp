/*
 * Checks the door's command line and turns it into settings. The line is one string of
 * blank-separated words whose first word is the configuration path. UnknownOptionRefusal holds the
 * later words against the option table and words a refusal for the first one that fits no entry,
 * while ParseDoorOptions, HasWord and OptionValue pick settings out without consulting that table.
 * Names are compared in upper case, but paths and values keep the case they were typed in.
 */
#include "door/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "door/locations.h"
#include "dropfile/number_text.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

// The door's options. A new option is one line here; the code that reads it
// asks OptionValue or HasWord for its name.
constexpr auto kKnownOptions = std::to_array<KnownOption>({
    {"LOCAL", OptionShape::Word, "LOCAL"},
    {"/FD", OptionShape::Word, "/FD"},
    {"/", OptionShape::Number, "/n"},
    {"*", OptionShape::Word, "*"},
    {"%IRQ%", OptionShape::Word, "%IRQ%"},
    {"/%IRQ%", OptionShape::Word, ""},
    {"*%IRQ%", OptionShape::Word, ""},
    {"/UTF8", OptionShape::Word, "/UTF8"},
    {"/SOCKET=", OptionShape::Value, "/SOCKET=n"},
    {"/DEVICE=", OptionShape::Value, "/DEVICE=path"},
    {"/CONSOLE=", OptionShape::Value, "/CONSOLE=tty"},
    {"/TIME=", OptionShape::Value, "/TIME=route"},
    {"/NWORK=", OptionShape::Value, "/NWORK=dir"},
    {"/PACE=", OptionShape::Value, "/PACE=bps"},
    {"/KEY=", OptionShape::Value, "/KEY=NAME|ALIAS"},
});

// Empty text is not a number, so a bare "/" does not match the numeric option while "/5" does. The
// cast keeps characters above 127 from reaching isdigit as negative values, which it does not
// accept.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// The word must already be in upper case. With the name "/FD", "/FD" matches and "/FD2" does not,
// because a plain word allows nothing after its name.
bool Matches(const KnownOption& option, std::string_view upperWord) {
  if (!upperWord.starts_with(option.name)) return false;
  const std::string_view rest = upperWord.substr(option.name.size());
  switch (option.shape) {
    case OptionShape::Word:
      return rest.empty();
    case OptionShape::Number:
      return AllDigits(rest);
    case OptionShape::Value:
      // An empty value passes too: "/PACE=" is a known option, and OptionValue then yields an
      // empty string for it.
      return true;
  }
  return false;
}

std::string OptionList() {
  std::string list;
  for (const KnownOption& option : kKnownOptions) {
    // Entries with no shown form are accepted on the command line but left out of the list.
    if (option.shown.empty()) continue;
    if (!list.empty()) list += ' ';
    list += option.shown;
  }
  return list;
}

std::string_view SkipLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Calls `visit` for every blank-separated word until it returns true.
template <class F>
bool AnyWord(std::string_view text, F&& visit) {
  // Runs of blanks produce no empty words, so a visitor can count on at least one character. Only
  // the blank separates; a tab stays part of its word.
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (visit(text.substr(pos, end - pos))) return true;
    pos = end;
  }
  return false;
}

}  // namespace

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const KnownOption> KnownOptions() { return kKnownOptions; }

std::string UnknownOptionRefusal(std::string_view commandLine) {
  std::string refusal;
  bool first = true;
  // Returning false moves on to the next word and true ends the scan, so only the first unknown
  // word is reported.
  AnyWord(commandLine, [&](std::string_view word) {
    // The first word is the configuration path, whatever it looks like.
    if (std::exchange(first, false)) return false;
    const std::string upper = UpperAscii(word);
    for (const KnownOption& option : kKnownOptions) {
      if (Matches(option, upper)) return false;
    }
    refusal = std::string(word);
    // "/NWORK" for "/NWORK=dir": the name is right, the value is missing.
    const auto valueless =
        std::find_if(kKnownOptions.begin(), kKnownOptions.end(), [&](const KnownOption& option) {
          // Value names end in "=", which is cut off for the comparison: "/pace" equals "/PACE"
          // and is answered with "/pace: needs a value, as in /PACE=bps".
          return option.shape == OptionShape::Value &&
                 option.name.substr(0, option.name.size() - 1) == upper;
        });
    refusal += valueless != kKnownOptions.end()
                   ? ": needs a value, as in " + std::string(valueless->shown)
                   : ": not an option of the door";
    return true;
  });
  // Empty text means that no word was refused; callers must test for it.
  if (refusal.empty()) return refusal;
  return refusal + " (options: " + OptionList() + ")";
}

// Only the typed word is folded to upper case, so `word` must be passed in upper case to match.
bool HasWord(std::string_view commandLine, std::string_view word) {
  return AnyWord(commandLine, [&](std::string_view w) { return UpperAscii(w) == word; });
}

// The first match wins, and `keyword` has to be in upper case and include its "=". For "/PACE=",
// the word "/pace=2400" yields "2400". No match gives nullopt, which differs from the empty string
// of a keyword with no value after it.
std::optional<std::string> OptionValue(std::string_view commandLine, std::string_view keyword) {
  std::optional<std::string> value;
  AnyWord(commandLine, [&](std::string_view w) {
    if (w.size() < keyword.size() || UpperAscii(w.substr(0, keyword.size())) != keyword)
      return false;
    value = std::string(w.substr(keyword.size()));
    return true;
  });
  return value;
}

DoorOptions ParseDoorOptions(std::string_view commandLine,
                             const std::function<std::string(std::string_view)>& environment) {
  // Leading blanks must go first: the path ends at the first blank, so one left in front would
  // make it empty.
  const std::string_view line = SkipLeadingBlanks(commandLine);
  const std::string upper = UpperAscii(line);
  DoorOptions options;

  if (upper.find_first_of("/*") != std::string::npos) {
    // The %IRQ% form takes precedence over a number after a slash. Without an environment
    // function, empty text is parsed in place of the variable.
    if (upper.find("%IRQ%") != std::string::npos) {
      options.irqNumber =
          RoundToInt16(ParseNumber(environment ? environment("IRQ") : ""), loc::kCommandLine);
    } else if (std::size_t slash = upper.find('/'); slash != std::string::npos) {
      options.irqNumber = RoundToInt16(ParseNumber(Mid(upper, slash + 1, 2)), loc::kCommandLine);
    }
  }
  options.useFossil = upper.find("/FD") != std::string::npos;

  // The first word ends at the first blank; without one the whole line is the path.
  options.configPath = std::string(TrimBlanks(line.substr(0, line.find(' '))));
  options.local = HasWord(line, "LOCAL");
  options.utf8 = HasWord(line, "/UTF8");
  return options;
}

// Starts at 1 to leave out the program's name, so the first argument becomes the path word; with
// no arguments the result is empty.
std::string JoinArguments(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

}  // namespace tempora
