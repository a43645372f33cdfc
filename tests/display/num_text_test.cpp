/*
 * Checks that NumText puts a blank in the sign place of zero and positive values, and that
 * TrimmedNumText gives the same number without that blank.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/number_text.h"

namespace tempora {
namespace {

TEST(NumText, ABlankOrAMinusSignBeforeTheDigits) {
  struct Case {
    double value;
    std::string text;
    std::string trimmed;
  };
  // Seven significant digits are kept, so 1234567.8 becomes 1234568. Negative zero shows no minus
  // sign.
  const Case cases[] = {
      {0, " 0", "0"},
      {-0.0, " 0", "0"},
      {35, " 35", "35"},
      {-10, "-10", "-10"},
      {32767, " 32767", "32767"},
      {-32768, "-32768", "-32768"},
      {1.5, " 1.5", "1.5"},
      {-0.25, "-0.25", "-0.25"},
      {1234567.8, " 1234568", "1234568"},
      {100000, " 100000", "100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumText(c.value), c.text);
    EXPECT_EQ(TrimmedNumText(c.value), c.trimmed);
  }
}

}  // namespace
}  // namespace tempora
