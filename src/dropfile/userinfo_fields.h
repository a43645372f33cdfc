#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

// USERINFO.DAT lines the record holds only to write them back.
struct UserinfoFields {
  std::string line3;
  std::string line4;      // stands in for DOOR.SYS line 39
  std::string logonLine;  // line 6, whose first five characters are the logon time
  std::string line7;
  std::string line9;
  std::int16_t line10 = 0;
  std::int16_t line11 = 0;
  std::string line12;
  std::int16_t line13 = 0;
  std::string line14;
  std::string line16;
  std::int32_t line17 = 0;
  std::int32_t line18 = 0;

  friend bool operator==(const UserinfoFields&, const UserinfoFields&) = default;
};

}  // namespace tempora
