/*
 * Turns CSV text into rows of fields and quotes single fields for writing. The parser makes one
 * forward pass with a single index: the outer loop starts a row, the inner loop reads one field
 * per turn, and the character after the field decides whether the row goes on.
 */
#include "accounts/csv.h"

#include "accounts/values.h"

namespace tempora::accounts_tool {

std::vector<CsvRow> ParseCsv(std::string_view text) {
  std::vector<CsvRow> rows;
  std::size_t i = 0;
  int line = 1;
  while (i < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool endOfRow = false;
    while (!endOfRow) {
      field.clear();
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size())
            throw ToolError("CSV line " + std::to_string(row.line) + ": unterminated quote");
          if (text[i] == '"') {
            // Looks one character ahead: a doubled quote stands for one, so "a""b" yields a"b,
            // while a lone quote closes the field.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // Quoted fields may span lines, so the count moves on here while row.line keeps the
          // row's start.
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          throw ToolError("CSV line " + std::to_string(line) + ": text after a closing quote");
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
          field += text[i++];
      }
      row.fields.push_back(field);
      if (i < text.size() && text[i] == ',') {
        ++i;
        // A comma promises another field even at the end of the text: a line "a," gives two
        // fields, the second empty.
        continue;
      }
      endOfRow = true;
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') {
        ++i;
        ++line;
      }
    }
    if (!(row.fields.size() == 1 && row.fields[0].empty())) rows.push_back(std::move(row));
  }
  return rows;
}

std::string CsvField(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace tempora::accounts_tool
