#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct DoorSysFields {
  friend bool operator==(const DoorSysFields&, const DoorSysFields&) = default;
};

}  // namespace tempora
