#include "machine/caller_keys.h"

namespace tempora {
namespace {

constexpr unsigned char kNul = 0x00;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kDel = 0x7F;

bool IsControl(unsigned char byte) { return byte < 0x20; }

}  // namespace

char CallerKeys::Ground(unsigned char byte, double now) {
  state_ = State::Ground;
  switch (byte) {
    case kNul:
      return 0;
    case kCr:
      state_ = State::AfterCr;
      return static_cast<char>(kCr);
    case kLf:  // a terminal that ends its lines with LF alone
      return static_cast<char>(kCr);
    case kDel:  // most terminals' Backspace key
      return static_cast<char>(kBackspace);
    case kEsc:
      state_ = State::Escape;
      escapeAt_ = now;
      return 0;
    default:
      return static_cast<char>(byte);
  }
}

char CallerKeys::Take(unsigned char byte, double now) {
  if (state_ == State::AfterCr) {
    state_ = State::Ground;
    if (byte == kLf || byte == kNul) return 0;
    return Ground(byte, now);
  }
  if (state_ == State::Ground) return Ground(byte, now);

  // Inside a sequence. One that stalls was a lone ESC (or is given up); a
  // control byte breaks it off and counts as itself (ESC CR is an Enter).
  const double since = now - escapeAt_;
  if (since > kEscapeTime || since < 0) return Ground(byte, now);
  if (byte == kEsc && state_ != State::String) return Ground(byte, now);
  switch (state_) {
    case State::Escape:
      if (IsControl(byte)) return Ground(byte, now);
      if (byte == '[') {
        state_ = State::Csi;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == 'P' || byte == ']' || byte == '_' || byte == '^') {
        state_ = State::String;
      } else {
        state_ = State::Ground;  // ESC + a key: the Alt key, not text
      }
      return 0;
    case State::Csi:
      if (IsControl(byte)) return Ground(byte, now);
      if (byte >= 0x40 && byte <= 0x7E) state_ = State::Ground;  // the final byte
      return 0;
    case State::Ss3:
      if (IsControl(byte)) return Ground(byte, now);
      state_ = State::Ground;
      return 0;
    case State::String:
      if (byte == kBel) state_ = State::Ground;
      if (byte == kEsc) state_ = State::StringEscape;
      return 0;
    case State::StringEscape:
      state_ = byte == '\\' ? State::Ground : State::String;
      return 0;
    case State::Ground:
    case State::AfterCr:
      break;
  }
  return Ground(byte, now);
}

}  // namespace tempora
