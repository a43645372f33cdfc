// Terminal bytes to PC key codes.
#include "machine/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/keyboard.h"

namespace tempora {
namespace {

// Checks the decoder that turns terminal bytes into key strings. Whole inputs go through Decode,
// which feeds them in one go and collects keys until no more come, while the later tests hold a
// decoder themselves to look at its answers between feeds. The second argument of Next says
// whether the escape time has run out, which settles a half-received sequence instead of letting
// it wait.
std::string Ext(unsigned char scan) { return key::Extended(scan); }

// All keys `bytes` give when the escape time runs out after them.
std::vector<std::string> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  std::vector<std::string> keys;
  std::string k;
  for (;;) {
    KeyDecoder::Status s = decoder.Next(k, false);
    // Only the start of a sequence is left, so ask again with the time run out: a lone "\x1b" then
    // comes out as the ESC key, while "\x1b[1;" gives no key and ends the loop.
    if (s == KeyDecoder::Status::kIncomplete) s = decoder.Next(k, true);
    if (s != KeyDecoder::Status::kKey) break;
    keys.push_back(k);
  }
  return keys;
}

TEST(KeyDecoderTest, Keys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
  };
  // "\xc3" "Ab" must stay split, since a hex escape takes in all hex digits after it and would
  // swallow A and b. In the overlong case the bits of "\xe0\x81\x81" add up to 0x41, yet no "A"
  // may come out.
  const std::vector<Case> cases = {
      {"printable", "aZ 9", {"a", "Z", " ", "9"}},
      {"Enter", "\r", {"\r"}},
      {"LF is Enter too", "\n", {"\r"}},
      {"BS", "\x08", {"\x08"}},
      {"DEL is Backspace", "\x7f", {"\x08"}},
      {"lone ESC", "\x1b", {"\x1b"}},
      {"arrows, CSI and SS3",
       "\x1b[A\x1bOB\x1b[C\x1b[D",
       {Ext(key::Up), Ext(key::Down), Ext(key::Right), Ext(key::Left)}},
      {"Home variants", "\x1b[H\x1b[1~\x1bOH", {Ext(key::Home), Ext(key::Home), Ext(key::Home)}},
      {"F3 to F10 (xterm)",
       "\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {Ext(key::F3), Ext(key::F4), Ext(key::F5), Ext(key::F6), Ext(key::F7), Ext(key::F8),
        Ext(key::F9), Ext(key::F10)}},
      {"F3 and F5 (Linux console)", "\x1b[[C\x1b[[E", {Ext(key::F3), Ext(key::F5)}},
      {"Alt-N and Alt-X", "\x1bn\x1bX", {Ext(key::AltN), Ext(key::AltX)}},
      {"ESC ESC", "\x1b\x1b", {"\x1b", "\x1b"}},
      {"ESC then a non-letter", "\x1b!", {"\x1b", "!"}},
      {"unknown CSI dropped whole",
       "a\x1b[1;5A"
       "b\x1b[99~c",
       {"a", "b", "c"}},
      {"unknown SS3 dropped whole", "\x1bOzq", {"q"}},
      {"cut-off sequence dropped", "\x1b[1;", {}},
      {"UTF-8 with a CP437 byte", "\xc3\xa9\xe2\x96\x91", {"\x82", "\xb0"}},
      {"UTF-8 without one dropped", "\xe2\x82\xacx", {"x"}},
      {"stray continuation byte dropped", "\x80y", {"y"}},
      {"a broken sequence keeps the key that broke it",
       "\xc3"
       "Ab",
       {"A", "b"}},
      {"a lead broken by another lead", "\xe2\xc3\xa9", {"\x82"}},
      {"an overlong form dropped whole", "\xe0\x81\x81q", {"q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes), c.keys);
  }
}

TEST(KeyDecoderTest, APartialSequenceWaitsForTheRest) {
  KeyDecoder decoder;
  std::string k;
  decoder.Feed("\x1b[2");
  EXPECT_EQ(decoder.Next(k, false), KeyDecoder::Status::kIncomplete);
  // The bytes fed before an incomplete answer are kept: "\x1b[2" and "0~" join to "\x1b[20~",
  // which is F9.
  decoder.Feed("0~");
  ASSERT_EQ(decoder.Next(k, false), KeyDecoder::Status::kKey);
  EXPECT_EQ(k, Ext(key::F9));
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.Next(k, false), KeyDecoder::Status::kIncomplete);
  ASSERT_EQ(decoder.Next(k, true), KeyDecoder::Status::kKey);
  EXPECT_EQ(k, "\x1b");
  EXPECT_EQ(decoder.Next(k, false), KeyDecoder::Status::kEmpty);
}

TEST(KeyDecoderTest, ATerminalsOwnSequenceIsAdded) {
  KeyDecoder decoder;
  // Z can itself end a CSI sequence, which would leave the 9 as a key of its own. One F9 for all
  // four bytes shows that the added sequence goes first.
  decoder.AddSequence("\x1b[Z9", Ext(key::F9));
  decoder.AddSequence("x", Ext(key::F8));  // not an escape sequence: ignored
  decoder.Feed("\x1b[Z9x");
  std::string k;
  ASSERT_EQ(decoder.Next(k, false), KeyDecoder::Status::kKey);
  EXPECT_EQ(k, Ext(key::F9));
  ASSERT_EQ(decoder.Next(k, false), KeyDecoder::Status::kKey);
  EXPECT_EQ(k, "x");
}

}  // namespace
}  // namespace tempora
