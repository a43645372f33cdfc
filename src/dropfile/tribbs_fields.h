#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

struct TribbsFields {
  friend bool operator==(const TribbsFields&, const TribbsFields&) = default;
};

}  // namespace tempora
