/*
 * Checks the conversion between numbers and their text. ParseNumber reads a literal at the start
 * of the text, and ParseInt16 and ParseInt32 round such a value and check its range, reporting a
 * fault at the location the caller passes. NumberText goes the other way.
 */
#include "dropfile/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "machine/fault.h"

namespace tempora {
namespace {

TEST(NumberParsing, LiteralAtTheStartRoundedHalfToEven) {
  struct Case {
    const char* text;
    int expected;
  };
  // A tie goes to the even neighbour: 2.5 and 25E-1 give 2, 3.5 gives 4. Leading blanks are
  // skipped but a tab is not, and an unfinished exponent is dropped, so 2e+ is 2.
  const Case cases[] = {
      {"45 word", 45}, {"2.5", 2},     {"3.5", 4},       {"-2.5", -2},       {"-3.5", -4},
      {"1:", 1},       {"letters", 0}, {"", 0},          {"   17", 17},      {"+8", 8},
      {"-12abc", -12}, {"0.49", 0},    {"0.51", 1},      {"1.5e1", 15},      {"25E-1", 2},
      {"1e", 1},       {"2e+", 2},     {".5", 0},        {".51", 1},         {"7.", 7},
      {"- 5", 0},      {"1 2", 1},     {"32767", 32767}, {"-32768", -32768}, {"0x1F", 0},
      {"\t5", 0},      {"00042", 42},  {"1,000", 1},     {"inf", 0},         {"32767.4", 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt16(c.text, 30), c.expected);
  }
}

TEST(NumberParsing, ValueOutsideTheFieldIsOverflowAtTheGivenLocation) {
  struct Case {
    const char* text;
    bool int32;
  };
  // The range is checked after rounding: 32767.5 goes to the even 32768 and overflows, while
  // 32767.4 above still fits.
  const Case cases[] = {
      {"32768", false},     {"-32769", false},
      {"32767.5", false},   {"1e5", false},
      {"2147483648", true}, {"-2147483649", true},
      {"1e999", true},      {"99999999999999999999999999999999999999999999999999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      if (c.int32) {
        ParseInt32(c.text, 73);
      } else {
        ParseInt16(c.text, 73);
      }
      ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.errorNumber(), 6);
      EXPECT_EQ(fault.location(), 73);
    }
  }
}

TEST(NumberParsing, WideFieldsAndTinyExponents) {
  EXPECT_EQ(ParseInt32("2147483647", 0), 2147483647);
  EXPECT_EQ(ParseInt32("-2147483648", 0), -2147483647 - 1);
  EXPECT_EQ(ParseInt32("32699", 0), 32699);
  // Too small an exponent gives 0 without a fault, whereas 1e999 overflows.
  EXPECT_EQ(ParseInt32("1e-999", 0), 0);
  EXPECT_EQ(ParseNumber("-0.25"), -0.25);
  EXPECT_TRUE(std::isinf(ParseNumber("1e400")));
}

TEST(NumberText, DigitsWithOptionalLeadingBlank) {
  EXPECT_EQ(NumberText(30), "30");
  EXPECT_EQ(NumberText(-4), "-4");
  // The blank stands where a minus sign would, so a negative number gets none.
  EXPECT_EQ(NumberText(30, true), " 30");
  EXPECT_EQ(NumberText(0, true), " 0");
  EXPECT_EQ(NumberText(-4, true), "-4");
}

}  // namespace
}  // namespace tempora
