// MODUSER.DAT's line 9 as minutes, and the sums the door writes back there:
// a number near or beyond the 64-bit range never wraps to its other end.
#include "dropfile/sbbs_readback.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace tempora {
namespace {

TEST(ModUserDatMinutes, WholeNumbersAsWrittenAndTheRangesEndsBeyondIt) {
  const struct {
    const char* text;
    long long minutes;
  } cases[] = {
      {"15", 15},
      {"-2", -2},
      {" +7 ", 7},
      {"", 0},
      {"9223372036854775807", LLONG_MAX},
      // Exact, where a double would have rounded it to 2^63 - 1024.
      {"9223372036854775000", 9223372036854775000LL},
      {"9223372036854775808", LLONG_MAX},
      {"99999999999999999999999", LLONG_MAX},
      {"-9223372036854775808", LLONG_MIN},
      {"-9223372036854775809", LLONG_MIN},
      {"-99999999999999999999999", LLONG_MIN},
      // Other text as the number reader takes it, held in range.
      {"1.5E3", 1500},
      {"1E30", LLONG_MAX},
      {"-1E30", LLONG_MIN},
      {"none", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ModUserDatMinutes(c.text), c.minutes);
  }
}

TEST(ModUserDatMinutes, SumsStopAtTheEndsOfTheRange) {
  EXPECT_EQ(AddMinutesSaturating(20, -5), 15);
  EXPECT_EQ(AddMinutesSaturating(LLONG_MAX - 3, 4), LLONG_MAX);
  EXPECT_EQ(AddMinutesSaturating(LLONG_MAX, 32767), LLONG_MAX);
  EXPECT_EQ(AddMinutesSaturating(LLONG_MIN + 1, -4), LLONG_MIN);
  EXPECT_EQ(AddMinutesSaturating(LLONG_MAX, -1), LLONG_MAX - 1);
  EXPECT_EQ(EncodeModUserDat({}, AddMinutesSaturating(LLONG_MAX - 1, 4), "\r\n"),
            "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n9223372036854775807\r\n");
}

}  // namespace
}  // namespace tempora
