#pragma once
// Telnet on a connected socket, as pure byte work (no I/O here).
//
// Decode() takes whatever one read gave and returns the caller's data with
// every command taken out, plus the answers to send back. It keeps its state
// between reads, so a command split across two reads is still recognised.
//   IAC IAC                 -> one 0xFF data byte
//   IAC SB ... IAC SE       -> removed (subnegotiations are not used)
//   IAC WILL/WONT/DO/DONT x -> removed and answered: the door itself echoes,
//                              and binary transmission and suppress-go-ahead
//                              are on in both directions; all else is refused
//   other IAC commands      -> removed
//   CR NUL, CR LF           -> CR (what a PC's terminal program sends for Enter)
// Answers are given only when an option changes state, so two sides that
// answer each other cannot loop.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tempora {

namespace telnet {
inline constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                              SE = 240;
inline constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetDecoder {
 public:
  TelnetDecoder();

  // The door's offers when the line opens: WILL ECHO, WILL SGA, WILL BINARY,
  // DO SGA, DO BINARY.
  std::string Greeting();
  void Decode(std::string_view raw, std::string& data, std::string& replies);
  // Doubles every 0xFF of the door's output.
  static void Encode(std::string_view bytes, std::string& wire);

  // Whether the option is on for the door's side ("local") or the caller's.
  bool LocalEnabled(std::uint8_t option) const { return local_[option]; }
  bool RemoteEnabled(std::uint8_t option) const { return remote_[option]; }

 private:
  enum class State : std::uint8_t { kData, kIac, kOption, kSub, kSubIac };
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  bool afterCr_ = false;
  std::array<bool, 256> local_{};
  std::array<bool, 256> remote_{};
};

}  // namespace tempora
