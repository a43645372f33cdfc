#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct Door32Fields {
  friend bool operator==(const Door32Fields&, const Door32Fields&) = default;
};

}  // namespace tempora
