#pragma once
// A text drop-file layout as data: one rule per line, saying how the line is
// read into the session record and how it is written back from it.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/number_text.h"
#include "dropfile/session_record.h"
#include "dropfile/time_keeping.h"

namespace tempora {

inline constexpr Flag kTrue = -1;

// What a line's reading step may use besides the line itself.
struct LineReadContext {
  SessionRecord& record;
  const ReadMoment& moment;
  int location;  // reported with any failure while reading

  std::int16_t Int16(std::string_view text) const { return ParseInt16(text, location); }
  std::int32_t Int32(std::string_view text) const { return ParseInt32(text, location); }
};

struct LineRule {
  void (*read)(LineReadContext& context, const std::string& line);
  std::string (*write)(const SessionRecord& record);
};

// A comparison flag: -1 when true.
inline Flag AsFlag(bool value) { return value ? kTrue : Flag{0}; }
inline std::string YesNo(Flag flag) { return flag != 0 ? "Y" : "N"; }

// Reads lines[i] through rules[i] for every rule, in order.
inline void ReadLines(std::span<const LineRule> rules, std::span<const std::string> lines,
                      LineReadContext& context) {
  for (std::size_t i = 0; i < rules.size() && i < lines.size(); ++i)
    rules[i].read(context, lines[i]);
}

// The first `count` lines of the layout, written from the record.
inline std::vector<std::string> WriteLines(std::span<const LineRule> rules,
                                           const SessionRecord& record, std::size_t count) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count && i < rules.size(); ++i)
    lines.push_back(rules[i].write(record));
  return lines;
}

}  // namespace tempora
