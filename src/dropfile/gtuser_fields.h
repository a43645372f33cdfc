#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

// GTUSER.BBS is never written back; the two allowances are kept so that the
// minutes left can be traced to the line.
struct GtuserFields {
  std::int16_t minutesAllowedA = 0;  // field 7
  std::int16_t minutesAllowedB = 0;  // field 8

  friend bool operator==(const GtuserFields&, const GtuserFields&) = default;
};

}  // namespace tempora
