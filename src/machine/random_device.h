#pragma once
// The operating system's random device, for the games' seeds.
#include <cstdint>

namespace tempora {

// 64 bits from the kernel's random source, or 0 when none can be read (the
// games' clock seed then stands alone).
std::uint64_t ReadRandomDevice();

}  // namespace tempora
