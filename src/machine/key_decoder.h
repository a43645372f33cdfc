#pragma once
// Bytes from the sysop's terminal to PC key texts (see keyboard.h), as pure
// byte work. One table maps escape sequences to keys; ESC + letter or digit
// is the Alt key; an escape sequence that is in no table is dropped whole; a
// lone ESC is the ESC key once the short escape time has passed with nothing
// after it. UTF-8 characters that CP437 has become their CP437 byte; others
// are dropped.
#include <string>
#include <string_view>
#include <vector>

namespace tempora {

struct KeySequence {
  std::string bytes;  // what the terminal sends
  std::string key;    // the PC key text
};

// The sequences of the common terminals (xterm, VT100/220, the Linux
// console, rxvt, screen/tmux).
const std::vector<KeySequence>& DefaultKeySequences();

class KeyDecoder {
 public:
  enum class Status { kKey, kIncomplete, kEmpty };

  KeyDecoder() : table_(DefaultKeySequences()) {}
  // A terminal's own sequence (from terminfo); one that starts with ESC only.
  void AddSequence(std::string bytes, std::string key);

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // Takes the next key. kIncomplete: the bytes so far begin a sequence and
  // more may follow within the escape time; call again with
  // `escapeTimeOver` true when none did, and it is decided then.
  Status Next(std::string& key, bool escapeTimeOver);
  bool HasPending() const { return !pending_.empty(); }

 private:
  // Length of the table entry that `pending_` starts with (longest), or 0;
  // `prefix` tells whether pending_ is the beginning of a longer entry.
  std::size_t Match(std::string* key, bool* prefix) const;

  std::vector<KeySequence> table_;
  std::string pending_;
};

}  // namespace tempora
