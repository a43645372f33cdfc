/*
 * Pins how ReadAmount turns typed text into a whole number, through one table of texts and
 * expected values.
 */
#include "app/read_amount.h"

#include <gtest/gtest.h>

#include <string>

namespace tempora {
namespace {

TEST(ReadAmount, ReadsTheLeadingNumberRoundedHalfToEven) {
  struct Case {
    std::string text;
    int expected;
  };
  // Text without a leading number gives 0. Ties go to the even neighbour: 1.5 and 2.5 both give 2.
  // E starts an exponent, D does not, and an E without digits is ignored. Results are held within
  // -32768 to 32767.
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"x7", 0},
      {"15", 15},
      {"7x", 7},
      {" 4", 4},
      {"   12", 12},
      {"-3", -3},
      {"+8", 8},
      {"1.5", 2},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"0.49", 0},
      {".6", 1},
      {"5.", 5},
      {"-", 0},
      {".", 0},
      {"1E2", 100},
      {"2e1", 20},
      {"1E", 1},
      {"1E+", 1},
      {"5E-1", 0},
      {"15E-1", 2},
      {"1D2", 1},
      {"9.5", 10},
      {"32767.5", 32767},
      {"-32768.5", -32768},
      {"12 3", 12},
      {"9E9", 32767},
      {"-9E9", -32768},
      {"32767", 32767},
      {"32768", 32767},
      {"-32768", -32768},
      {"-32769", -32768},
      {"1E99999999999999999999", 32767},
      {"1E-99999999999999999999", 0},
      {"99999999999999999999999999999999", 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(ReadAmount(c.text), c.expected);
  }
}

}  // namespace
}  // namespace tempora
