#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

// SFDOORS.DAT lines the record holds only to write them back.
struct SfdoorsFields {
  std::int32_t line8 = 0;
  std::string line9;
  std::string ansiLine;           // line 10, "TRUE" or "FALSE" as written
  std::int32_t logonSeconds = 0;  // line 15, seconds since midnight
  std::int32_t line16 = 0;        // a time amount, written back as read
  std::string line17;
  std::string line18;
  std::string line19;
  std::string line20;
  std::string line22;
  std::string line23;
  std::int32_t line25 = 0;
  std::int32_t filesToday = 0;         // line 26
  std::int32_t kbDailyLimit = 0;       // line 27
  std::int32_t kbDownloadedToday = 0;  // line 28
  std::int32_t kbUploadedTotal = 0;    // line 29
  std::int32_t kbDownloadedTotal = 0;  // line 30
  std::string line33;                  // left out on writing when empty

  friend bool operator==(const SfdoorsFields&, const SfdoorsFields&) = default;
};

}  // namespace tempora
