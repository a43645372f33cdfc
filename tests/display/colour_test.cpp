#include <gtest/gtest.h>

#include <string>

#include "display/colour_codes.h"
#include "display/display.h"
#include "display/number_text.h"

#define ESC "\x1b"

namespace tempora {
namespace {

TEST(ColourSequence, FragmentsForEveryColour) {
  const char* const fore[16] = {"[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
                                "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
                                "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  const char* const back[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  for (int f = 0; f < 16; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Display::ColourSequence(f, 0).fore, ESC + std::string(fore[f]));
  }
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Display::ColourSequence(7, b).back, back[b]);
  }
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
    Display::StripCodes(text, c.start);
    EXPECT_EQ(text, c.stripped);
  }
}

TEST(ApplyColourCodes, MonochromeUsesBrightWhiteEverywhere) {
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
    EXPECT_EQ(MaskedNumber(c.value, c.mask), c.shown);
  }
  EXPECT_EQ(NumText(5), " 5");
  EXPECT_EQ(NumText(0), " 0");
  EXPECT_EQ(NumText(-5), "-5");
}

}  // namespace
}  // namespace tempora
