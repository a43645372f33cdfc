#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct GtuserFields {
  friend bool operator==(const GtuserFields&, const GtuserFields&) = default;
};

}  // namespace tempora
