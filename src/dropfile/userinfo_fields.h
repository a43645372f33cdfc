#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct UserinfoFields {
  friend bool operator==(const UserinfoFields&, const UserinfoFields&) = default;
};

}  // namespace tempora
