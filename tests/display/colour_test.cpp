/*
 * Tests the text helpers behind coloured output without a caller or a rig: building colour
 * sequences, stripping code prefixes, splitting coded text into styled and plain forms, and
 * formatting numbers. The helpers are called directly with tables of input and expected text, and
 * a Console serves as decoder where a sequence has to be read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/colour_codes.h"
#include "display/display.h"
#include "display/number_text.h"
#include "machine/console.h"
#include "machine/helpers.h"

#define ESC "\x1b"

namespace tempora {
namespace {

// Each colour's fragments, read back through the console's ANSI
// interpreter, give the cell that colour.
TEST(ColourSequence, EveryColourReadsBackAsItsAttribute) {
  for (int f = 0; f < 16; ++f) {
    for (int b = 0; b < 8; ++b) {
      SCOPED_TRACE(std::to_string(f) + " on " + std::to_string(b));
      const ColourFragments fragments = Display::ColourSequence(f, b);
      Console console;
      console.Write(fragments.fore + fragments.back + "X");
      EXPECT_EQ(console.Cells().at(1, 1).attr, MakeAttribute(f, b));
    }
  }
  // Values outside the range fall back to bright white on black. The fore fragment ends in an open
  // ";", so it is a complete sequence only once the back fragment follows.
  for (int other : {-1, 16, 28, 32767}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(Display::ColourSequence(other, other).fore, ESC "[1;37;");
    EXPECT_EQ(Display::ColourSequence(other, other).back, "40m");
  }
}

TEST(StripCodes, RemovesPrefixesWithTheirOpeningMarker) {
  const struct {
    std::string text;
    std::size_t start;
    std::string stripped;
  } cases[] = {
      {" Press <%}ENTER}> ", 1, " Press <ENTER}> "},
      {"Hi *@there@ and %*{you{", 1, "Hi there@ and you{"},
      {"*%^x^", 1, "x^"},
      {"a*@b", 1, "ab"},
      {"50% off * now", 1, "50% off * now"},
      {"%%~x~", 1, "%x~"},
      {"**`x`", 1, "*x`"},
      {"*@*@x", 1, "*@x"},  // what moves into the checked position is not checked again
      {"*@a *@b", 3, "*@a b"},
      {"*@", 0, ""},
      {"x*", 1, "x*"},
      {"", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    // Start counts from 1: with 1 the prefix opening "*%^x^" is removed, while with 3 the leading
    // "*@" of "*@a *@b" stays. Start 0 also begins at the first character.
    Display::StripCodes(text, c.start);
    EXPECT_EQ(text, c.stripped);
  }
}

TEST(ApplyColourCodes, MonochromeUsesBrightWhiteEverywhere) {
  // Colours 2 and 4 are ignored here, but the markers still split the text, so "b" gets its own
  // prefix and reset and the empty tail reopens the base colour.
  const CodedText coded =
      ApplyColourCodes("a^b^", {.fore = 2, .back = 4, .codes = true, .monochrome = true});
  EXPECT_EQ(coded.styled, ESC
            "[1;37;40m"
            "a" ESC "[0m" ESC
            "[1;37;40m"
            "b" ESC "[0m" ESC "[1;37;40m");
  EXPECT_EQ(coded.plain, "ab");
}

TEST(ApplyColourCodes, SegmentsKeepTheBackgroundOfTheCall) {
  // Background 6 is 43 in ANSI numbering, and the marked segment changes the foreground alone.
  const CodedText coded = ApplyColourCodes("|m|", {.fore = 0, .back = 6, .codes = true});
  EXPECT_EQ(coded.styled, ESC "[0;30;43m" ESC "[0m" ESC
                              "[1;35;43m"
                              "m" ESC "[0m" ESC "[0;30;43m");
}

TEST(NumberText, MasksAndSigns) {
  const struct {
    long value;
    const char* mask;
    const char* shown;
  } cases[] = {
      {0, "###", "  0"},           {35, "###", " 35"},
      {999, "###", "999"},         {1000, "###", "%1000"},
      {1000, "####", "1000"},      {-5, "###", " -5"},
      {12345, "##,###", "12,345"}, {1234, "#,###", "1,234"},
      {100, "##,###", "   100"},   {123456, "##,###", "%123,456"},
      {-1234, "##,###", "-1,234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + c.mask);
    // A number too wide for its mask is shown in full after a "%". A minus sign takes up a place
    // of the mask, so -1234 just fits "##,###".
    EXPECT_EQ(MaskedNumber(c.value, c.mask), c.shown);
  }
  EXPECT_EQ(NumText(5), " 5");
  EXPECT_EQ(NumText(0), " 0");
  EXPECT_EQ(NumText(-5), "-5");
}

}  // namespace
}  // namespace tempora
