#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct DorinfoFields {
  friend bool operator==(const DorinfoFields&, const DorinfoFields&) = default;
};

}  // namespace tempora
