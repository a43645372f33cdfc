#include "accounts/values.h"

#include <charconv>
#include <ctime>

#include "app/top_ten.h"

namespace tempora::accounts_tool {

std::string CheckedKey(std::string_view name) {
  if (name.empty()) throw ToolError("empty name");
  if (name.size() > kAccountNameWidth) {
    throw ToolError("name longer than 40 characters: \"" + std::string(name) + "\"");
  }
  if (name.find_first_not_of(' ') == std::string_view::npos) throw ToolError("blank name");
  return AccountKey(name);
}

std::int16_t ParseInt16(std::string_view text, std::string_view what) {
  const std::string shown = std::string(what) + " \"" + std::string(text) + "\"";
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    throw ToolError("malformed " + shown + ": expected a whole number");
  }
  if (text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < INT16_MIN ||
      value > INT16_MAX) {
    throw ToolError(shown + " is outside -32768..32767");
  }
  return static_cast<std::int16_t>(value);
}

bool IsDateText(std::string_view text) {
  if (text.size() != kAccountDateWidth || text[2] != '-' || text[5] != '-') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

AccountRecord DeletedRecord() {
  const AccountRecordBytes zeros{};
  return DecodeAccountRecord(zeros);
}

bool IsDeleted(const AccountRecord& record) { return record == DeletedRecord(); }

std::string_view DisplayName(const AccountRecord& record) { return TrimmedName(record); }

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

}  // namespace tempora::accounts_tool
