/*
 * Runs a Python script that renders a screen in pyte, and puts the console's own screen into the
 * same text form, so that a test can compare the two row by row. PyteRows gives two strings per
 * row, which RowText and RowAttributes must match exactly in trimming, spacing and hex case.
 * PyteAvailable comes first, so a test can skip where the module is missing.
 */
#pragma once
// Running tests/machine/data/pyte_screen.py and reading its rows back.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "machine/screen.h"

namespace tempora::test {

inline const std::string kMachineData = std::string(TEMPORA_SOURCE_DIR) + "/tests/machine/data/";

inline std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  // The output is read to its end before pclose, which waits for the command to finish.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  *status = ::pclose(pipe);
  return out;
}

inline bool PyteAvailable() {
  int status = 0;
  RunCommand("/usr/bin/python3 -c 'import pyte' 2>/dev/null", &status);
  return status == 0;
}

// Two lines per screen row: its text (blanks cut off the end), then its
// attribute bytes in hex without the blink bit.
inline std::vector<std::string> PyteRows(const std::string& arguments, int* status) {
  std::vector<std::string> lines;
  std::istringstream in(
      RunCommand("/usr/bin/python3 " + kMachineData + "pyte_screen.py " + arguments, status));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string RowText(const Screen& screen, int row) {
  std::string bytes;
  for (int col = 1; col <= kScreenCols; ++col) bytes += static_cast<char>(screen.at(row, col).ch);
  std::string text = Cp437ToUtf8(bytes);
  // In a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

inline std::string RowAttributes(const Screen& screen, int row) {
  std::string out;
  char hex[4];
  for (int col = 1; col <= kScreenCols; ++col) {
    std::snprintf(hex, sizeof hex, "%02X", screen.at(row, col).attr & 0x7F);
    if (col > 1) out += ' ';
    out += hex;
  }
  return out;
}

}  // namespace tempora::test
