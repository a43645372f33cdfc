/*
 * Splits raw telnet bytes into the caller's data and the replies owed, one byte at a time through
 * a state machine. Decode passes each finished option command to Negotiate, which weighs it
 * against the local_ and remote_ tables. Greeting marks its offers in those same tables, so it
 * belongs before the first Decode: the caller's agreeing answers then change nothing and draw no
 * reply.
 */
#include "machine/telnet_decoder.h"

namespace tempora {

using namespace telnet;

namespace {

// Options the door agrees to: on its own side, and on the caller's.
constexpr bool WantedLocal(std::uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
constexpr bool WantedRemote(std::uint8_t option) {
  return option == kSuppressGoAhead || option == kBinary;
}

void Say(std::string& out, std::uint8_t verb, std::uint8_t option) {
  out += static_cast<char>(IAC);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

TelnetDecoder::TelnetDecoder() = default;

std::string TelnetDecoder::Greeting() {
  std::string out;
  for (std::uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) {
    // Marked on before the caller has answered: a DO then gets no second WILL, while a DONT
    // switches the option off and is answered with WONT.
    local_[option] = true;
    Say(out, WILL, option);
  }
  for (std::uint8_t option : {kSuppressGoAhead, kBinary}) {
    remote_[option] = true;
    Say(out, DO, option);
  }
  return out;
}

void TelnetDecoder::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
  switch (verb) {
    case DO:  // the caller asks the door to use the option
      // An unwanted option is refused at every request and its entry stays false, so a DONT that
      // follows gets no reply.
      if (!WantedLocal(option)) {
        Say(replies, WONT, option);
      } else if (!local_[option]) {
        local_[option] = true;
        Say(replies, WILL, option);
      }
      break;
    case DONT:
      if (local_[option]) {
        local_[option] = false;
        Say(replies, WONT, option);
      }
      break;
    case WILL:  // the caller offers to use the option
      if (!WantedRemote(option)) {
        Say(replies, DONT, option);
      } else if (!remote_[option]) {
        remote_[option] = true;
        Say(replies, DO, option);
      }
      break;
    case WONT:
      if (remote_[option]) {
        remote_[option] = false;
        Say(replies, DONT, option);
      }
      break;
    default:
      break;
  }
}

void TelnetDecoder::Decode(std::string_view raw, std::string& data, std::string& replies) {
  for (char c : raw) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::kData:
        if (b == IAC) {
          state_ = State::kIac;
        } else if (afterCr_ && (b == 0 || b == '\n')) {
          afterCr_ = false;
        } else {
          afterCr_ = b == '\r';
          data += c;
        }
        break;
      case State::kIac:
        if (b == IAC) {
          // This 255 is data, so an LF after it no longer belongs to an earlier CR.
          afterCr_ = false;
          data += c;
          state_ = State::kData;
        } else if (b >= WILL) {
          // IAC was taken above, so b is 251 to 254 here: WILL, WONT, DO or DONT, each followed by
          // an option byte.
          verb_ = b;
          state_ = State::kOption;
        } else if (b == SB) {
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // NOP, GA, AYT, ...: nothing for the door
        }
        break;
      case State::kOption:
        Negotiate(verb_, b, replies);
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == IAC) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        // Only SE ends the subnegotiation; a doubled IAC inside it is skipped like the rest.
        state_ = b == SE ? State::kData : State::kSub;
        break;
    }
  }
}

void TelnetDecoder::Encode(std::string_view bytes, std::string& wire) {
  for (char c : bytes) {
    wire += c;
    if (static_cast<std::uint8_t>(c) == IAC) wire += c;
  }
}

}  // namespace tempora
