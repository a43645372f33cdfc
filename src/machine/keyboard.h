#pragma once
// The local keyboard, decoded into PC key codes: one byte for an ordinary key
// (Enter 13, Backspace 8, ESC 27), two bytes NUL + scan code for an extended
// key (Home 0x47, Up 0x48, Left 0x4B, Right 0x4D, Down 0x50, F3..F10
// 0x3D..0x44, Alt-N 0x31, Alt-X 0x2D).
#include <string>

namespace tempora {

namespace key {
inline constexpr unsigned char Home = 0x47, Up = 0x48, Left = 0x4B, Right = 0x4D, Down = 0x50;
inline constexpr unsigned char F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41, F8 = 0x42,
                               F9 = 0x43, F10 = 0x44;
inline constexpr unsigned char AltN = 0x31, AltX = 0x2D;
// An extended key as the two-byte key text.
inline std::string Extended(unsigned char scan) {
  return std::string{'\0', static_cast<char>(scan)};
}
}  // namespace key

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key as its key text (1 or 2 bytes), or empty when none is
  // waiting. Never waits longer than the short escape-time of a partial
  // key sequence.
  virtual std::string ReadKey() = 0;
  // Descriptor to poll for keys, or -1.
  virtual int PollFd() const { return -1; }
  // True when keys already read from the descriptor wait in the decoder: a
  // wait must not block on the descriptor then.
  virtual bool HasBufferedInput() const { return false; }
};

// A keyboard with no keys: remote sessions without a sysop console.
class NoKeyboard final : public Keyboard {
 public:
  std::string ReadKey() override { return {}; }
};

}  // namespace tempora
