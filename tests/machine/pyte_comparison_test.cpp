// An ANSI screen of our own, written to the console and to an independent
// terminal emulator (pyte, driven by tests/machine/data/pyte_screen.py):
// the same characters must come out, and the same colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/cp437.h"

namespace tempora {
namespace {

const std::string kData = std::string(TEMPORA_SOURCE_DIR) + "/tests/machine/data/";

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  *status = ::pclose(pipe);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string RowText(const Screen& screen, int row) {
  std::string bytes;
  for (int col = 1; col <= kScreenCols; ++col) bytes += static_cast<char>(screen.at(row, col).ch);
  std::string text = Cp437ToUtf8(bytes);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string RowAttributes(const Screen& screen, int row) {
  std::string out;
  char hex[4];
  for (int col = 1; col <= kScreenCols; ++col) {
    std::snprintf(hex, sizeof hex, "%02X", screen.at(row, col).attr & 0x7F);  // pyte has no blink
    if (col > 1) out += ' ';
    out += hex;
  }
  return out;
}

TEST(PyteComparisonTest, OurAnsiScreenLooksTheSameInPyte) {
  int status = 0;
  RunCommand("/usr/bin/python3 -c 'import pyte' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-pyte is not installed (scripts/install-deps.sh installs it)";

  const std::string file = kData + "harbour.ans";
  const std::vector<std::string> pyte =
      Lines(RunCommand("/usr/bin/python3 " + kData + "pyte_screen.py " + file, &status));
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
}  // namespace tempora
