#pragma once
// Test support for the drop-file tests: a clock stopped at a set time, a
// scratch directory, file helpers, and the fixtures with one line changed.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/drop_file.h"
#include "dropfile/session_record.h"
#include "dropfile/text_lines.h"
#include "dropfile/time_keeping.h"
#include "harness/file_bytes.h"
#include "harness/temp_dir.h"
#include "machine/clock.h"

namespace tempora::testing {

// The moment the text fixtures are read at: 16:20 on 03-15-95.
inline const ReadMoment kFixtureMoment{"16:20", "03-15-95"};

class StoppedClock : public Clock {
 public:
  StoppedClock(std::string date, std::string time)
      : date_(std::move(date)), time_(std::move(time)) {}
  double Now() override {
    return std::stoi(time_.substr(0, 2)) * 3600.0 + std::stoi(time_.substr(3, 2)) * 60.0 +
           std::stoi(time_.substr(6, 2));
  }
  std::string DateText() override { return date_; }
  std::string TimeText() override { return time_; }
  void WaitForInput(double, Line*, Keyboard*) override {}
  void Sleep(double, Keyboard*) override {}
  bool WaitForReady(int, double, Line*) override { return false; }

 private:
  std::string date_;
  std::string time_;
};

using ScratchDir = test::TempDir;

using test::ReadAll;
using test::WriteAll;

// Line `n` (1-based) of a drop file's text, untrimmed; empty when the file
// has fewer lines.
inline std::string LineAt(std::string_view text, std::size_t n) {
  return SplitLines(text, n, false).at(n - 1);
}

inline std::string DataFile(const std::string& name) {
  return ReadAll(std::string(TEMPORA_SOURCE_DIR) + "/tests/dropfile/data/" + name);
}

// The fixture `name` read as a text drop file of `lineCount` lines, with
// line `number` (1-based) replaced by `text`.
inline std::string FixtureWithLine(const std::string& name, std::size_t lineCount, int number,
                                   const std::string& text) {
  std::vector<std::string> lines = SplitLines(DataFile(name), lineCount, false);
  lines.at(static_cast<std::size_t>(number - 1)) = text;
  return JoinLines(lines);
}

// A row of a table of single-line edge cases: the fixture with line `line`
// replaced by `text`, and what the record read from it must hold.
struct LineCase {
  const char* name;
  int line;
  std::string text;
  std::function<void(const SessionRecord&)> check;
};

// Lines joined with CR LF, the way a BBS writes a text drop file.
inline std::string CrLfLines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace tempora::testing
