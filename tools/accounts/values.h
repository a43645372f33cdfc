#pragma once
// Checked conversions between the tool's text arguments and account fields.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/account_record.h"

namespace tempora::accounts_tool {

// A refused command: the message goes to standard error, the exit code is
// the tool's status. Nothing has been written when one is thrown.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message, int exitCode = 1)
      : std::runtime_error(message), exitCode_(exitCode) {}
  int exitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

inline constexpr int kExitUsage = 2;

// The 40-byte key of a name typed by the sysop or read from a CSV file. The
// name is UTF-8, as the sysop's terminal and spreadsheets write it, and is
// stored in the PC's letters (CP437), as the door keeps the names from the
// drop files. Refuses a name that is not UTF-8, one with a character the PC
// has no letter for, empty and blank names and names over 40 letters.
std::string CheckedKey(std::string_view name);

// A name of the account file (CP437) as UTF-8, for the CSV and JSON output.
std::string NameAsUtf8(std::string_view name);

// A whole decimal number in -32768..32767 (optional sign, digits only).
std::int16_t ParseInt16(std::string_view text, std::string_view what);

// "mm-dd-yyyy" with digits in place.
bool IsDateText(std::string_view text);

// IsDateText, and a day that the calendar has (13-45-2026 is none).
bool IsCalendarDate(std::string_view text);

// A record the tool has deleted: all 56 bytes zero.
bool IsDeleted(const AccountRecord& record);
AccountRecord DeletedRecord();

// The name without its blank padding.
std::string_view DisplayName(const AccountRecord& record);

// Today's local date as "mm-dd-yyyy", as the door writes it.
std::string TodayText();

}  // namespace tempora::accounts_tool
