#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

// CALLINFO.BBS lines the record holds only to write them back.
struct CallinfoFields {
  std::string line10;
  std::string logonLine;               // line 11, whose first five characters are the logon time
  std::string conferences;             // line 12
  std::int32_t filesToday = 0;         // line 13
  std::int32_t kbDailyLimit = 0;       // line 14
  std::int32_t kbDownloadedToday = 0;  // line 15
  std::int32_t line16 = 0;
  std::string lastCallLine;  // line 18, whose first eight characters are the date
  std::string line24;
  std::string line27;
  std::string localLine;  // line 28
  std::string line32;
  std::string connectMessage;  // line 33
  std::string line34;
  std::string line36;

  friend bool operator==(const CallinfoFields&, const CallinfoFields&) = default;
};

}  // namespace tempora
