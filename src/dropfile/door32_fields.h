#pragma once
// Fields that only this drop-file format reads and writes back unchanged.
#include <cstdint>
#include <string>

namespace tempora {

// How a DOOR32.SYS says the caller is connected.
enum class Door32CommType : std::int16_t { Local = 0, Serial = 1, Telnet = 2 };

// DOOR32.SYS lines the framework needs besides the shared fields: the line
// type and handle pick the caller's line (a telnet handle that is a
// connected socket becomes the line; anything else falls back to standard
// input/output).
struct Door32Fields {
  std::int16_t commType = 0;    // line 1: 0 local, 1 serial, 2 telnet
  std::int32_t commHandle = 0;  // line 2: serial handle or socket descriptor
  std::string bbsId;            // line 4: BBS name and version
  std::int16_t emulation = 0;   // line 10: 0 ASCII, 1 and above ANSI

  friend bool operator==(const Door32Fields&, const Door32Fields&) = default;
};

}  // namespace tempora
