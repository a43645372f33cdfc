// An ANSI screen of our own, written to the console and to an independent
// terminal emulator (pyte, driven by tests/machine/data/pyte_screen.py):
// the same characters must come out, and the same colours.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "machine/console.h"
#include "pyte_support.h"

namespace tempora::test {
namespace {

TEST(PyteComparisonTest, OurAnsiScreenLooksTheSameInPyte) {
  if (!PyteAvailable())
    GTEST_SKIP() << "python3-pyte is not installed (scripts/install-deps.sh installs it)";
  const std::string file = kMachineData + "harbour.ans";
  int status = 0;
  const std::vector<std::string> pyte = PyteRows(file, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(pyte.size(), 2u * kScreenRows);

  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  Console console;
  console.SetWindow(1, 23);
  console.Write(bytes);

  for (int row = 1; row <= kScreenRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(RowText(console.Cells(), row), pyte[2 * (row - 1)]);
    EXPECT_EQ(RowAttributes(console.Cells(), row), pyte[2 * (row - 1) + 1]);
  }
  // The screen is no empty one that would match trivially.
  EXPECT_NE(RowText(console.Cells(), 2).find("H A R B O U R"), std::string::npos);
}

}  // namespace
}  // namespace tempora::test
