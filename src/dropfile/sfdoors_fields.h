#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct SfdoorsFields {
  friend bool operator==(const SfdoorsFields&, const SfdoorsFields&) = default;
};

}  // namespace tempora
