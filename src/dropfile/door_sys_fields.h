#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

// DOOR.SYS lines the record holds only to write them back.
struct DoorSysFields {
  std::string connectSpeedText;        // line 2, as read
  std::string secondsLeft;             // line 18
  std::string conferences;             // line 23
  std::int32_t kbDownloadedToday = 0;  // line 30
  std::int32_t kbDailyLimit = 0;       // line 31
  std::string sysopName;               // line 35
  std::string eventTime;               // line 37
  std::string ansiSupported;           // line 39
  std::string recordLockingText;       // line 40
  std::int16_t defaultColour = 0;      // line 41
  std::int32_t timeCredits = 0;        // line 42 (a 32-bit count on the BBSes of today)
  // Line 42 starts with a digit: a BBS that reads the credits back takes the
  // line only then.
  bool timeCreditsGiven = false;
  std::string lastCallTime;            // line 45
  std::int32_t filesPerDay = 0;        // line 46
  std::int32_t filesToday = 0;         // line 47
  std::int32_t kbUploadedTotal = 0;    // line 48
  std::int32_t kbDownloadedTotal = 0;  // line 49
  std::int16_t doorsOpened = 0;        // line 51
  std::int32_t messagesLeft = 0;       // line 52

  friend bool operator==(const DoorSysFields&, const DoorSysFields&) = default;
};

}  // namespace tempora
