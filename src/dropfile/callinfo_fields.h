#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct CallinfoFields {
  friend bool operator==(const CallinfoFields&, const CallinfoFields&) = default;
};

}  // namespace tempora
