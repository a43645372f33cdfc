/*
 * Pins down how text is cut into lines, joined again and cut by position, above all at the edges:
 * mixed line ends, too few or too many lines, and texts shorter than the cut.
 */
#include "dropfile/text_lines.h"

#include <gtest/gtest.h>

namespace tempora {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, LineEndsAndCounts) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t count;
    bool trim;
    Lines expected;
  };
  // The result has exactly count entries: missing lines come back empty and surplus ones are
  // dropped. The NUL row gives lengths, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", 3, true, {"a", "b", ""}},
      {"LF only", "a\nb\n", 2, true, {"a", "b"}},
      {"CR only", "a\rb\r", 2, true, {"a", "b"}},
      {"empty line between", "a\r\n\r\nc\r\n", 3, true, {"a", "", "c"}},
      {"CR CR is two line ends", "a\r\rc", 3, true, {"a", "", "c"}},
      {"LF CR is two line ends", "a\n\rc", 3, true, {"a", "", "c"}},
      {"last line without an end", "a\r\nlast", 2, true, {"a", "last"}},
      {"more lines than wanted", "1\r\n2\r\n3\r\n", 2, true, {"1", "2"}},
      {"empty file", "", 2, true, {"", ""}},
      {"trimmed", "  x y  \r\n", 1, true, {"x y"}},
      {"kept as read", "  x y  \r\n", 1, false, {"  x y  "}},
      {"tabs are not blanks", "\tx\t\r\n", 1, true, {"\tx\t"}},
      {"NUL bytes kept", std::string("a\0b\r\n", 5), 1, true, {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitLines(c.bytes, c.count, c.trim), c.expected);
  }
}

TEST(JoinLines, EveryLineEndsInCrLf) {
  EXPECT_EQ(JoinLines({"a", "", "c"}), "a\r\n\r\nc\r\n");
  EXPECT_EQ(JoinLines({}), "");
}

TEST(TextCutting, ShortTextsCutWithoutFailing) {
  EXPECT_EQ(Left("ab", 5), "ab");
  EXPECT_EQ(Right("ab", 5), "ab");
  EXPECT_EQ(Right("abcd", 2), "cd");
  // Offsets count from 0: 3 in COM12: is the digit 1, and 3 in ab lies past the end and gives an
  // empty text.
  EXPECT_EQ(Mid("ab", 3), "");
  EXPECT_EQ(Mid("COM12:", 3), "12:");
  EXPECT_EQ(UpperAscii("gr\xe4z"), "GR\xe4Z");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
}  // namespace tempora
