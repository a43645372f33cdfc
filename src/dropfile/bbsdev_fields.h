#pragma once
// Fields that only BBSDEV.DRP carries. The file is never written back, so
// they are kept for the framework's choices (the caller's line) and the
// status line rather than for a writer.
#include <cstdint>
#include <string>

namespace tempora {

struct BbsdevFields {
  std::string version;       // line 1: "1.0"
  std::string commType;      // line 2: local, stdio, socket, serial, ...
  std::string commParams;    // line 3: the socket descriptor for "socket"
  std::string userKey;       // line 5: the BBS's stable key for the caller
  std::int32_t width = 0;    // line 6: the caller's terminal columns
  std::string ripText;       // line 9: Y or N
  std::string ctermVersion;  // line 10: empty unless the terminal is CTerm
  std::string logoffTime;    // line 11: YYYY-MM-DDTHH:MM:SSZ, or empty
  std::string language;      // line 13
  std::string software;      // line 14: the BBS package and version
  std::string bbsName;       // line 15
  std::string sysopName;     // line 16
  std::string level;         // line 17: a number, "sysop" or "cosysop"

  friend bool operator==(const BbsdevFields&, const BbsdevFields&) = default;
};

}  // namespace tempora
