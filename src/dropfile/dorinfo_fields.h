#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

// DORINFOx.DEF lines the record holds only to write them back.
struct DorinfoFields {
  std::string bbsName;         // line 1
  std::string sysopFirstName;  // line 2
  std::string sysopLastName;   // line 3
  std::string speedLine;       // line 5, such as 2400 BAUD,N,8,1
  std::string line6;
  std::string line13;  // left out on writing when empty

  friend bool operator==(const DorinfoFields&, const DorinfoFields&) = default;
};

}  // namespace tempora
