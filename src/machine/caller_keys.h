#pragma once
// The caller's bytes as keys. Terminals send the same key in different ways:
// Enter as CR, CR LF, CR NUL or a lone LF; Backspace as BS or DEL; arrows,
// function keys and the answers to a terminal query as escape sequences.
// CallerKeys folds them into the keys the door's inputs know: one Enter (CR)
// for each Enter form, one Backspace (BS) for DEL, and no key at all for an
// escape sequence, so that none of its bytes lands in a field or is echoed.
// Every other byte is its own key.
//
// It sits where the door takes the caller's bytes from the line, above any
// decoding the line does (telnet, character sets), so it sees the bytes as
// the door's own character set.
#include <cstdint>

namespace tempora {

class CallerKeys {
 public:
  // A sequence whose next byte comes later than this (seconds) after its
  // ESC was no sequence: the ESC was a key of its own, and the byte is read
  // afresh.
  // The same time bounds a sequence that never ends.
  static constexpr double kEscapeTime = 0.5;

  // The key that `byte`, received at `now` (seconds, from any clock that
  // does not run backwards within a second), completes, or 0 when it
  // completes none: part of an escape sequence, the LF or NUL after a CR, a
  // NUL.
  char Take(unsigned char byte, double now);

 private:
  enum class State : std::uint8_t {
    Ground,
    AfterCr,  // the next LF or NUL belongs to this Enter
    Escape,   // ESC seen
    Csi,      // ESC [ parameters, intermediates, then a final byte
    Ss3,      // ESC O and one more byte (keypad and function keys)
    String,   // ESC P, ESC ], ESC _ or ESC ^ up to BEL or ESC backslash
    StringEscape,
  };

  char Ground(unsigned char byte, double now);

  State state_ = State::Ground;
  double escapeAt_ = 0;
};

}  // namespace tempora
