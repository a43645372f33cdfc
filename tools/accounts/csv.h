#pragma once
// Comma-separated values as spreadsheets write them: fields may be quoted
// with '"', a quote inside doubled; line ends LF or CR LF.
#include <string>
#include <string_view>
#include <vector>

namespace tempora::accounts_tool {

struct CsvRow {
  int line = 0;  // 1-based line of the row's start, for messages
  std::vector<std::string> fields;
};

// Throws ToolError naming the line on an unterminated quote or text after a
// closing quote. Blank lines are skipped.
std::vector<CsvRow> ParseCsv(std::string_view text);

// One field, quoted when it holds a comma, a quote, a line end or blanks at
// either end.
std::string CsvField(std::string_view text);

}  // namespace tempora::accounts_tool
