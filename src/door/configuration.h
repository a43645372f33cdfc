#pragma once
// The framework's lines of the configuration file: the drop-file path, the
// BBS name, the sysop's names and, for GTUSER.BBS, the port and node. What
// follows them belongs to the application.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tempora {

// Takes the next line off the front of `rest`: a line ends at CR, LF or CR LF.
// False when `rest` is empty (the file has no further line).
bool TakeLine(std::string_view& rest, std::string& line);

// Replaces %PCBDRIVE%, %PCBDIR%, %PCBNODE% and %WCNODEID% (in any case), in
// that order and each only at its first occurrence, by the variable's value (empty when
// unset); a later token is searched in the text as already substituted.
std::string SubstituteTokens(std::string_view text,
                             const std::function<std::string(std::string_view)>& environment);

struct ConfigurationLines {
  std::string dropFilePath;  // trimmed, tokens replaced, case kept
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  // GTUSER.BBS only: lines 5 and 6 as numbers, 0 when the file lacks them.
  std::int16_t gtuserPort = 0;
  std::int16_t gtuserNode = 0;
  std::string tail;       // everything after the lines read here
  int tailFirstLine = 5;  // the line `tail` begins on (7 after GTUSER.BBS's two)

  friend bool operator==(const ConfigurationLines&, const ConfigurationLines&) = default;
};

// Splits the configuration file's bytes. Fewer than four lines throws
// Fault(err::InputPastEnd, location); a line 5 or 6 beyond 16 bits
// Fault(err::Overflow, location). The messages name `file` (when given), the
// line and the value.
ConfigurationLines ParseConfiguration(
    std::string_view bytes, const std::function<std::string(std::string_view)>& environment,
    int location, std::string_view file = {});

}  // namespace tempora
