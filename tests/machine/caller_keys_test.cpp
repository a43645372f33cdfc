#include "machine/caller_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#define ESC "\x1b"

namespace tempora {
namespace {

// The keys a run of bytes gives, all received at one moment.
std::string KeysOf(const std::string& bytes, CallerKeys& keys, double at = 100) {
  std::string out;
  for (char c : bytes) {
    if (const char key = keys.Take(static_cast<unsigned char>(c), at); key != 0) out += key;
  }
  return out;
}

std::string KeysOf(const std::string& bytes) {
  CallerKeys keys;
  return KeysOf(bytes, keys);
}

TEST(CallerKeys, EachTerminalsFormsOfAKeyFoldIntoOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"12\r", "12\r"},
      {"12\r\n", "12\r"},                  // CR LF: one Enter
      {std::string("12\r\0", 4), "12\r"},  // CR NUL (telnet's bare CR)
      {"12\n", "12\r"},                    // LF alone
      {"\r\n\r\n", "\r\r"},                // two Enters stay two
      {"\r\r", "\r\r"},
      {"\n\n", "\r\r"},
      {"1\x7f", "1\b"},  // DEL erases
      {"1\b", "1\b"},
      {std::string("\0\0\0"
                   "5",
                   4),
       "5"},
      {"\x03\x1a\x1c", "\x03\x1a\x1c"},  // Ctrl-C, Ctrl-Z, Ctrl-\ are plain bytes
  };
  for (const auto& [bytes, keys] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(KeysOf(bytes), keys);
  }
}

TEST(CallerKeys, EscapeSequencesGiveNoKey) {
  const std::pair<std::string, std::string> cases[] = {
      {"1" ESC "[A"
       "2",
       "12"},  // cursor up
      {ESC "[1;5D"
           "x",
       "x"},  // ctrl-left, with parameters
      {ESC "[24;80R"
           "\r",
       "\r"},  // a cursor position report
      {ESC "[15~" ESC "[[B"
           "y",
       "By"},  // F5 (xterm); the Linux console's F2 is ESC [ [ B
      {ESC "OP" ESC "OA"
           "z",
       "z"},  // SS3 keys
      {ESC "x"
           "7",
       "7"},  // Alt-x
      {ESC "]11;rgb:0000/0000/0000\a"
           "k",
       "k"},  // an OSC answer
      {ESC "P1$r0m" ESC "\\"
           "k",
       "k"},                // a DCS answer
      {ESC "[12\r", "\r"},  // a control byte breaks a sequence off
      {ESC ESC "[A"
               "q",
       "q"},
      {ESC "[" + std::string(80, '1') + "m9", "9"},  // however many parameters
  };
  for (const auto& [bytes, keys] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(KeysOf(bytes), keys);
  }
}

TEST(CallerKeys, ALoneEscapeIsNoSequenceOnceItsTimeHasPassed) {
  CallerKeys keys;
  EXPECT_EQ(KeysOf(ESC, keys, 10.0), "");
  EXPECT_EQ(KeysOf("[A", keys, 10.0 + CallerKeys::kEscapeTime + 0.1), "[A");
  // Within the escape time the same bytes are a sequence.
  EXPECT_EQ(KeysOf(ESC, keys, 20.0), "");
  EXPECT_EQ(KeysOf("[A", keys, 20.2), "");
  // A CR LF split across two reads is still one Enter.
  EXPECT_EQ(KeysOf("\r", keys, 30.0), "\r");
  EXPECT_EQ(KeysOf("\n", keys, 31.0), "");
}

}  // namespace
}  // namespace tempora
