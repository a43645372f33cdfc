// A UTF-8 caller's line: the door's CP437 output as UTF-8 (controls kept,
// escape sequences untouched however the writes split them), and the
// caller's UTF-8 read back as CP437, bad input dropped.
#include "machine/caller_utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/scripted_line.h"
#include "machine/utf8_line.h"

namespace tempora {
namespace {

// Checks the conversion of a door's CP437 output to UTF-8 and of a caller's UTF-8 input to CP437,
// then a line wrapper that applies both to another line. Both converters keep state between calls:
// the encoder whether it is inside an escape sequence, the decoder the bytes of an unfinished
// character. Encoded and Decoded therefore start with a new converter each time, while the split
// test passes both halves through one encoder.
#define ESC "\x1b"

std::string Encoded(std::string_view cp437) {
  Utf8OutputEncoder encoder;
  std::string out;
  encoder.Encode(cp437, out);
  return out;
}

// What a whole input gives, byte by byte.
std::string Decoded(std::string_view utf8) {
  // One decoder serves the whole input, since a character of several bytes is finished over
  // several Feed calls.
  Utf8InputDecoder decoder;
  std::string out;
  for (char c : utf8) {
    const auto r = decoder.Feed(static_cast<unsigned char>(c));
    // A Feed that only collects a byte, or drops one, adds nothing here: the two bytes of é give
    // one output byte.
    if (r.kind == Utf8InputDecoder::Kind::kByte) out += static_cast<char>(r.byte);
  }
  return out;
}

// The same byte can have two meanings: 0x01 is a smiley in plain text but passes unchanged inside
// an escape sequence. A byte that breaks a sequence off is itself converted as text, so 0xdb after
// an unfinished sequence still becomes a block.
TEST(Utf8OutputTest, PcCharactersBecomeTheirUnicodeForms) {
  struct Case {
    const char* name;
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII unchanged", "Time-Rem: 45", "Time-Rem: 45"},
      {"box and block characters", "\xc9\xcd\xbb\xba\xdb\xdc\xdf\xb0\xb1\xb2", "╔═╗║█▄▀░▒▓"},
      {"PC letters", "Caf\x82 \x9a\x81\xe1", "Café Üüß"},
      {"control positions the door shows as glyphs", "\x01\x02\x03\x0e\x10\x1a\x1e\x7f",
       "☺☻♥♫►→▲⌂"},
      {"controls the door sends as controls", std::string("\0\a\b\t\n\f\r", 7),
       std::string("\0\a\b\t\n\f\r", 7)},
      {"the last position is a no-break space", "\xff", "\u00a0"},
      {"a colour and a position pass unchanged", ESC "[0;1;36;44m\xba" ESC "[14;1f",
       ESC "[0;1;36;44m║" ESC "[14;1f"},
      {"controls inside a sequence stay as they are", ESC "[1\x01;2H", ESC "[1\x01;2H"},
      {"a two-byte sequence", ESC "7\xdb" ESC "8", ESC "7█" ESC "8"},
      {"a byte that cannot be in a sequence ends it", ESC "[1\xdb", ESC "[1█"},
      {"ESC then a PC letter", ESC "\x82", ESC "é"},
      {"ESC ESC [ begins a sequence again", ESC ESC "[2J", ESC ESC "[2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encoded(c.cp437), c.utf8);
  }
}

TEST(Utf8OutputTest, EverySplitOfTheWritesGivesTheSameBytes) {
  // A display file goes out in blocks that may cut a sequence anywhere.
  const std::string cp437 = "\xc9" ESC "[0;1;33;44m\xdf\x01" ESC "[2;1H" ESC "7\xb0";
  const std::string whole = Encoded(cp437);
  // The cuts at 0 and at the full size make one half empty, and an empty Encode must not disturb
  // the state.
  for (std::size_t cut = 0; cut <= cp437.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Utf8OutputEncoder encoder;
    std::string out;
    encoder.Encode(std::string_view(cp437).substr(0, cut), out);
    encoder.Encode(std::string_view(cp437).substr(cut), out);
    EXPECT_EQ(out, whole);
  }
}

TEST(Utf8OutputTest, EveryNonControlByteIsOneWellFormedCharacterThatReadsBack) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE("byte " + std::to_string(c));
    // ESC alone opens a sequence rather than standing for a character, so it has nothing to read
    // back.
    if (c == 0x1b) continue;
    const std::string one(1, static_cast<char>(c));
    const std::string utf8 = Encoded(one);
    ASSERT_FALSE(utf8.empty());
    // The decoder's own well-formedness check: a glyph of a control position
    // reads back as nothing, everything else as the byte itself.
    const bool control = c < 0x20 || c == 0x7f;
    // A control such as CR goes out as itself and would read back as itself, not as nothing, so
    // the check below does not fit it. 0x01 goes out as a glyph and is checked.
    const bool keptControl = utf8 == one && control;
    if (keptControl) continue;
    EXPECT_EQ(Decoded(utf8), control ? "" : one);
  }
}

// Arrows and smileys are dropped although CP437 has glyphs for them, because their positions are
// control codes: a typed → would otherwise arrive as 26, Ctrl-Z. When a character breaks off, the
// byte that broke it is still used: after \xe2\x96 the \xc3 starts a new character and é comes
// through.
TEST(Utf8InputTest, TheCallersCharactersBecomeCp437OrAreDropped) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp437;
  };
  const Case cases[] = {
      {"ASCII and controls unchanged", "q\r\b\x7f" ESC "[A", "q\r\b\x7f" ESC "[A"},
      {"a PC letter", "é", "\x82"},
      {"letters and symbols of every length", "Ñß½░║█π√", "\xa5\xe1\xab\xb0\xba\xdb\xe3\xfb"},
      {"a no-break space", "\u00a0", "\xff"},
      {"no CP437 form: euro, CJK", "a€b中c", "abc"},
      {"a 4-byte emoji", "x😀y", "xy"},
      {"a combining accent is dropped, its letter stays", "e\u0301!", "e!"},
      {"the glyph of a control position is no control", "☺→⌂", ""},
      {"a lone continuation byte", "a\x80z", "az"},
      {"a broken sequence, then ASCII", "\xc3z", "z"},
      {"a broken sequence, then a whole one", "\xe2\x96\xc3\xa9", "\x82"},
      {"an overlong form", "\xc0\xaf\xe0\x80\xaf!", "!"},
      {"a surrogate", "\xed\xa0\x80!", "!"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80\xf5\x80!", "!"},
      {"C1 controls", "\xc2\x9b\xc2\x85!", "!"},
      {"a CP437 byte from a terminal that is not UTF-8", "\x82\xdb!", "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decoded(c.utf8), c.cp437);
  }
}

// Case, surrounding blanks and the hyphen do not matter, but the whole name must match, so UTF-8X
// is refused.
TEST(Utf8CharsetNameTest, TheNamesOfUtf8InAnyCase) {
  for (const char* name : {"UTF-8", "utf-8", "UTF8", "csUTF8", " UTF-8 "}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsUtf8CharsetName(name));
  }
  for (const char* name : {"", "IBM437", "CP437", "UTF-16", "UTF-8X", "ISO-8859-1"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsUtf8CharsetName(name));
  }
}

TEST(Utf8LineTest, ReadsWholeCharactersAndSendsUtf8) {
  test::ScriptedLine scripted;
  Utf8Line line(scripted);
  EXPECT_EQ(&line.Transport(), &scripted);
  // The port has to be open before anything can be read; the wrapper hands on the scripted line's
  // own answer.
  ASSERT_EQ(line.OpenPort(), 0x1954);

  // The first byte of a character waits for the rest; what has no form is
  // passed over within the same read.
  scripted.Type("\xc3");
  // 0 means no character yet. The \xc3 is kept, and the \xa9 typed next completes it to é, 0x82.
  EXPECT_EQ(line.ReadPortChar(), 0);
  scripted.Type(
      "\xa9\xf0\x9f\x98\x80"
      "a");
  EXPECT_EQ(line.ReadPortChar(), 0x82);
  // The emoji has no CP437 form. The read must go on past its four bytes to the a, since returning
  // 0 would look like an empty line.
  EXPECT_EQ(line.ReadPortChar(), 'a');
  EXPECT_EQ(line.ReadPortChar(), 0);

  line.SendPortText(ESC "[1;1H\xc9\xcd");
  EXPECT_EQ(scripted.Sent(), ESC "[1;1H╔═");

  scripted.HangUp();
  EXPECT_TRUE(line.CarrierDropped());
}

}  // namespace
}  // namespace tempora
