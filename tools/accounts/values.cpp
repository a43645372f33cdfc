/*
 * Converts and checks values on their way between text and account records. Names given as UTF-8
 * become CP437 keys and go back to UTF-8 for output, numbers and dates are checked by shape before
 * their value is used, and a deleted record is recognised by comparing it with one decoded from
 * zero bytes. The parsers throw ToolError on bad input, while the date tests answer false.
 */
#include "accounts/values.h"

#include <charconv>
#include <ctime>
#include <optional>

#include "app/top_ten.h"
#include "machine/cp437.h"
#include "machine/utf8.h"

namespace tempora::accounts_tool {

std::string CheckedKey(std::string_view name) {
  if (name.empty()) throw ToolError("empty name");
  std::string letters;
  for (std::size_t i = 0; i < name.size();) {
    const Utf8Char c = DecodeUtf8At(name.substr(i));
    if (c.kind != Utf8Char::Kind::kChar)
      throw ToolError("name \"" + std::string(name) + "\" is not UTF-8 text");
    const std::optional<unsigned char> letter =
        c.codePoint < 0x80 ? std::optional<unsigned char>(static_cast<unsigned char>(c.codePoint))
                           : UnicodeToCp437(c.codePoint);
    if (!letter) {
      throw ToolError("name \"" + std::string(name) + "\": \"" +
                      std::string(name.substr(i, c.length)) +
                      "\" has no letter in the PC's character set (CP437)");
    }
    letters += static_cast<char>(*letter);
    i += c.length;
  }
  // The limit counts converted letters, not input bytes: "é" takes two bytes in UTF-8 but one
  // here.
  if (letters.size() > kAccountNameWidth) {
    throw ToolError("name longer than 40 characters: \"" + std::string(name) + "\"");
  }
  if (letters.find_first_not_of(' ') == std::string::npos) throw ToolError("blank name");
  return AccountKey(letters);
}

std::string NameAsUtf8(std::string_view name) {
  // ASCII (controls included, as a damaged name may hold them) stays as it
  // is, so that an export imports back byte for byte.
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else {
      // Byte 0x82, for instance, is "é" and goes out as the two bytes C3 A9.
      AppendUtf8(out, kCp437ToUnicode[u]);
    }
  }
  return out;
}

std::int16_t ParseInt16(std::string_view text, std::string_view what) {
  const std::string shown = std::string(what) + " \"" + std::string(text) + "\"";
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  // Only one sign has been removed, so "+-5" fails here. Past this test text is known to be
  // non-empty, which front() below needs.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    throw ToolError("malformed " + shown + ": expected a whole number");
  }
  // from_chars accepts a leading minus but no plus.
  if (text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too long even for long long sets ec, so it gets the same range message as 40000.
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

bool IsCalendarDate(std::string_view text) {
  if (!IsDateText(text)) return false;
  const int month = (text[0] - '0') * 10 + (text[1] - '0');
  const int day = (text[3] - '0') * 10 + (text[4] - '0');
  int year = 0;
  for (std::size_t i = 6; i < 10; ++i) year = year * 10 + (text[i] - '0');
  // Must come before the table lookup, which month 0 or 13 would index out of bounds.
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // For 02-29-2024 the test is 29 <= 28 + 1; 1900 divides by 100 but not by 400, so its February
  // ends at 28.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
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
  // Fills the local struct, where plain localtime would return shared static storage.
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

}  // namespace tempora::accounts_tool
