// The one UTF-8 decoder: what it makes of the start of a text, and where it
// stops, for well-formed, ill-formed, broken and unfinished input.
#include "machine/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/cp437.h"

namespace tempora {
namespace {

using Kind = Utf8Char::Kind;

TEST(Utf8DecoderTest, TheCharacterAtTheStart) {
  struct Case {
    const char* name;
    std::string bytes;
    Kind kind;
    std::size_t length;
    char32_t codePoint;
  };
  // Some literals are split because a hex escape swallows every hex digit after it, so "\x80A"
  // would be one escape. A broken sequence's length stops before the offending byte (E2 82 A gives
  // 2), while an ill-formed one is taken whole: ED A0 80 spells D800, length 3.
  const Case cases[] = {
      {"ASCII", "Ab", Kind::kChar, 1, 'A'},
      {"two bytes", "\xc3\xa9x", Kind::kChar, 2, 0xE9},
      {"three bytes", "\xe2\x96\x91", Kind::kChar, 3, 0x2591},
      {"four bytes", "\xf0\x9f\x98\x80", Kind::kChar, 4, 0x1F600},
      {"a continuation byte cannot lead",
       "\x80"
       "A",
       Kind::kBroken, 1, 0},
      {"C0 cannot lead", "\xc0\xaf", Kind::kBroken, 1, 0},
      {"F5 cannot lead", "\xf5\x80\x80\x80", Kind::kBroken, 1, 0},
      {"broken off before the byte that broke it",
       "\xe2\x82"
       "A",
       Kind::kBroken, 2, 0},
      {"a lead broken by another lead", "\xc3\xc3\xa9", Kind::kBroken, 1, 0},
      {"overlong", "\xe0\x81\x81", Kind::kIllFormed, 3, 0},
      {"a surrogate", "\xed\xa0\x80", Kind::kIllFormed, 3, 0},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", Kind::kIllFormed, 4, 0},
      {"unfinished", "\xe2\x96", Kind::kIncomplete, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Char got = DecodeUtf8At(c.bytes);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.length, c.length);
    // The zero code points in the other rows are fillers; a code point is compared only where a
    // character was decoded.
    if (c.kind == Kind::kChar) {
      EXPECT_EQ(got.codePoint, c.codePoint);
    }
  }
}

// A character without a PC letter and an ill-formed sequence cost one mark each, but broken or
// unfinished input costs one per byte, so E2 82 before A gives two.
TEST(Utf8DecoderTest, TextBecomesPcLettersWithAMarkForEveryByteThatIsNone) {
  EXPECT_EQ(Utf8ToCp437("Caf\xc3\xa9 \xe2\x96\x91"), "Caf\x82 \xb0");
  EXPECT_EQ(Utf8ToCp437("\xe2\x82\xac"), "?");  // a character the PC lacks
  EXPECT_EQ(Utf8ToCp437("\xe2\x82"
                        "A"),
            "??A");  // broken: one mark a byte
  EXPECT_EQ(Utf8ToCp437("\xe0\x81\x81"
                        "B"),
            "?B");                        // overlong: one mark
  EXPECT_EQ(Utf8ToCp437("x\xc3"), "x?");  // cut off at the end
}

// Two bytes sharing one code point would fail here, since the way back can return only one of
// them.
TEST(Utf8DecoderTest, EveryPcLetterGoesThereAndBack) {
  for (int b = 0x80; b < 0x100; ++b) {
    std::string utf8;
    AppendUtf8(utf8, kCp437ToUnicode[static_cast<std::size_t>(b)]);
    const Utf8Char c = DecodeUtf8At(utf8);
    // Without a decoded character the checks below would mean nothing, so the test stops here.
    ASSERT_EQ(c.kind, Kind::kChar);
    EXPECT_EQ(c.length, utf8.size());
    EXPECT_EQ(UnicodeToCp437(c.codePoint), b) << b;
  }
}

}  // namespace
}  // namespace tempora
