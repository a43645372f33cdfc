#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

// TRIBBS.SYS lines the record holds only to write them back, as read.
struct TribbsFields {
  std::string flowControl;  // line 15
  std::string bbsName;      // line 17

  friend bool operator==(const TribbsFields&, const TribbsFields&) = default;
};

}  // namespace tempora
