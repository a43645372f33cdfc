/*
 * Splits a configuration text into its leading lines and a tail. ParseConfiguration moves one
 * string_view through the bytes: TakeLine cuts each line off its front, so the calls must follow
 * the file's line order, and what remains at the end becomes the tail. SubstituteTokens fills in
 * the path before its ending decides whether two more lines are taken.
 */
#include "door/configuration.h"

#include <array>

#include "dropfile/number_text.h"
#include "dropfile/text_lines.h"
#include "machine/fault.h"

namespace tempora {
namespace {

struct Token {
  std::string_view text;
  std::string_view variable;
};

constexpr auto kTokens = std::to_array<Token>({
    {"%PCBDRIVE%", "PCBDRIVE"},
    {"%PCBDIR%", "PCBDIR"},
    {"%PCBNODE%", "PCBNODE"},
    {"%WCNODEID%", "WCNODEID"},
});

}  // namespace

bool TakeLine(std::string_view& rest, std::string& line) {
  if (rest.empty()) return false;
  // An empty line still counts as a line: "A\r\n\r\nB" gives "A", "" and "B".
  std::size_t end = rest.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line.assign(rest);
    rest = {};
    return true;
  }
  line.assign(rest.substr(0, end));
  std::size_t next = end + 1;
  if (rest[end] == '\r' && next < rest.size() && rest[next] == '\n') ++next;
  rest.remove_prefix(next);
  return true;
}

std::string SubstituteTokens(std::string_view text,
                             const std::function<std::string(std::string_view)>& environment) {
  std::string result(text);
  for (const Token& token : kTokens) {
    // Tokens match in any case, as they did when the whole line was upper-cased.
    std::size_t at = UpperAscii(result).find(token.text);
    if (at == std::string::npos) continue;
    // The offset found in the upper-cased copy is applied to the original, so both must have the
    // same length.
    result.replace(at, token.text.size(),
                   environment ? environment(token.variable) : std::string());
  }
  return result;
}

ConfigurationLines ParseConfiguration(
    std::string_view bytes, const std::function<std::string(std::string_view)>& environment,
    int location, std::string_view file) {
  const std::string name = file.empty() ? std::string("configuration file") : std::string(file);
  std::array<std::string, 4> lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Here i is also the number of lines already read, so a two-line file reports 2.
    if (!TakeLine(bytes, lines[i])) {
      throw Fault(err::InputPastEnd, location,
                  name + ": too short (" + std::to_string(i) + " lines, at least 4 needed)");
    }
  }
  ConfigurationLines config;
  // The path keeps its case (POSIX names are case-sensitive); its format is
  // told by the upper-cased name.
  config.dropFilePath = SubstituteTokens(TrimBlanks(lines[0]), environment);
  config.bbsName = std::string(TrimBlanks(lines[1]));
  config.sysopFirstName = std::string(TrimBlanks(lines[2]));
  config.sysopLastName = std::string(TrimBlanks(lines[3]));
  // The test runs on the substituted path, so a variable's value can supply the name.
  if (UpperAscii(config.dropFilePath).ends_with("GTUSER.BBS")) {
    // Lines 5 and 6: the port and the node.
    for (std::int16_t* field : {&config.gtuserPort, &config.gtuserNode}) {
      std::string line;
      // A missing line is no error: its field stays 0 and tailFirstLine stays put.
      if (!TakeLine(bytes, line)) break;
      try {
        *field = ParseInt16(line, location);
      } catch (const Fault& fault) {
        // tailFirstLine has not moved yet, so it still names the failing line, 5 or 6.
        throw Fault(fault.errorNumber(), location,
                    name + " line " + std::to_string(config.tailFirstLine) + ": \"" + line +
                        "\": number out of range (-32768..32767)");
      }
      ++config.tailFirstLine;
    }
  }
  config.tail = std::string(bytes);
  return config;
}

}  // namespace tempora
