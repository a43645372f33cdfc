#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct PcboardFields {
  friend bool operator==(const PcboardFields&, const PcboardFields&) = default;
};

}  // namespace tempora
