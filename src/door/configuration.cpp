/*
 * Peels lines off the front of one shrinking view of the file's bytes: four that must be there,
 * two more when the path names GTUSER.BBS, and the remainder as the tail. TakeLine moves that view
 * on, so the order of its calls decides which field gets which line. Only the path goes through
 * token substitution.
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
  std::size_t end = rest.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line.assign(rest);
    rest = {};
    return true;
  }
  line.assign(rest.substr(0, end));
  std::size_t next = end + 1;
  // CR LF counts as one end: in "a\r\nb" the CR is at 1 and the rest starts at 3. Without this
  // step the LF would come back as an extra empty line.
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
    result.replace(at, token.text.size(),
                   environment ? environment(token.variable) : std::string());
  }
  return result;
}

ConfigurationLines ParseConfiguration(
    std::string_view bytes, const std::function<std::string(std::string_view)>& environment,
    int location) {
  std::array<std::string, 4> lines;
  for (std::string& line : lines) {
    // A blank line counts as a line; only used-up bytes throw.
    if (!TakeLine(bytes, line))
      throw Fault(err::InputPastEnd, location, "configuration file too short");
  }
  ConfigurationLines config;
  // The path keeps its case (POSIX names are case-sensitive); its format is
  // told by the upper-cased name.
  config.dropFilePath = SubstituteTokens(TrimBlanks(lines[0]), environment);
  config.bbsName = std::string(TrimBlanks(lines[1]));
  config.sysopFirstName = std::string(TrimBlanks(lines[2]));
  config.sysopLastName = std::string(TrimBlanks(lines[3]));
  // Tested after substitution, so a variable's value can supply this name.
  if (UpperAscii(config.dropFilePath).ends_with("GTUSER.BBS")) {
    std::string line;
    if (TakeLine(bytes, line)) config.gtuserPort = ParseInt16(line, location);
    if (TakeLine(bytes, line)) config.gtuserNode = ParseInt16(line, location);
  }
  config.tail = std::string(bytes);
  return config;
}

}  // namespace tempora
