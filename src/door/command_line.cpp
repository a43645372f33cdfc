/*
 * Reads the door's options from a single command-line string. The IRQ and "/FD" forms are found
 * anywhere in the line, even inside a longer word, while "LOCAL" and "/UTF8" must stand as whole
 * words. The first word becomes the configuration path.
 */
#include "door/command_line.h"

#include "dropfile/number_text.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

// Location number of the command-line step of start-up.
constexpr int kCommandLineStep = 3;

std::string_view SkipLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Calls `visit` for every blank-separated word until it returns true.
template <class F>
bool AnyWord(std::string_view text, F&& visit) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Blanks are skipped one at a time, so a run of them never yields an empty word.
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

bool HasWord(std::string_view commandLine, std::string_view word) {
  // Only the line's words are put in upper case, so `word` must be passed in upper case already.
  return AnyWord(commandLine, [&](std::string_view w) { return UpperAscii(w) == word; });
}

std::optional<std::string> OptionValue(std::string_view commandLine, std::string_view keyword) {
  std::optional<std::string> value;
  AnyWord(commandLine, [&](std::string_view w) {
    if (w.size() < keyword.size() || UpperAscii(w.substr(0, keyword.size())) != keyword)
      return false;
    // The first match wins and its value keeps its own case. A bare keyword gives an empty string,
    // which differs from no value.
    value = std::string(w.substr(keyword.size()));
    return true;
  });
  return value;
}

DoorOptions ParseDoorOptions(std::string_view commandLine,
                             const std::function<std::string(std::string_view)>& environment) {
  // With a leading blank left in place, the first word, and so the path, would be empty.
  const std::string_view line = SkipLeadingBlanks(commandLine);
  const std::string upper = UpperAscii(line);
  DoorOptions options;

  if (upper.find_first_of("/*") != std::string::npos) {
    // "%IRQ%" takes precedence over a number after the first slash.
    if (upper.find("%IRQ%") != std::string::npos) {
      options.irqNumber =
          RoundToInt16(ParseNumber(environment ? environment("IRQ") : ""), kCommandLineStep);
    } else if (std::size_t slash = upper.find('/'); slash != std::string::npos) {
      options.irqNumber = RoundToInt16(ParseNumber(Mid(upper, slash + 1, 2)), kCommandLineStep);
    }
  }
  options.useFossil = upper.find("/FD") != std::string::npos;

  // The first word ends at the first blank; without one the whole line is the path.
  options.configPath = std::string(TrimBlanks(line.substr(0, line.find(' '))));
  options.local = HasWord(line, "LOCAL");
  options.utf8 = HasWord(line, "/UTF8");
  return options;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string joined;
  // Starts at 1 to leave out the program name. An argument that holds blanks counts as several
  // words once joined.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

}  // namespace tempora
