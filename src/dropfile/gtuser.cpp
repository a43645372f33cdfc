/*
 * Turns one line of text into a session record by finding nine blanks and reading the fields
 * between them. ReadGtuserBbs fetches the bytes and the current moment, and DecodeGtuserBbs does
 * the rest without touching a file. The security level comes from the line's first character and
 * the logon time from its last five, so neither depends on a cut field. The minutes left are
 * worked out last, because they need both the allowances and the logon minute.
 */
#include "dropfile/gtuser.h"

#include <algorithm>
#include <array>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/number_text.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

constexpr std::size_t kBlanks = 9;

// Positions (0-based) of the nine blanks that cut the line. The seventh is
// looked for from two places after the sixth, so the date field always has
// at least one character.
std::array<std::size_t, kBlanks> CutPositions(std::string_view line) {
  // Neighbouring blanks are not merged: two in a row enclose an empty field, which as field 7 or 8
  // reads as 0.
  std::array<std::size_t, kBlanks> blanks{};
  std::size_t from = 0;
  for (std::size_t k = 0; k < kBlanks; ++k) {
    if (k > 0) from = blanks[k - 1] + (k == 6 ? 2 : 1);
    blanks[k] = from < line.size() ? line.find(' ', from) : std::string_view::npos;
    if (blanks[k] == std::string_view::npos) {
      throw Fault(err::IllegalFunctionCall, kGtuserReadLocation,
                  "GTUSER.BBS line has too few fields");
    }
  }
  return blanks;
}

}  // namespace

// The three ranges join into one descending scale: '0' to '9' give 62 to 53, 'A' to 'Z' 52 to 27,
// 'a' to 'z' 26 to 1. Any other character gives 63.
std::int32_t GtuserSecurityLevel(char first) {
  auto code = static_cast<unsigned char>(first);
  if (code >= '0' && code <= '9') return 110 - code;
  if (code >= 'A' && code <= 'Z') return 117 - code;
  if (code >= 'a' && code <= 'z') return 123 - code;
  return 63;
}

void DecodeGtuserBbs(std::string_view bytes, const ReadMoment& moment, std::int16_t configPort,
                     std::int16_t configNode, SessionRecord& record) {
  record.dropFileKind = DropFileKind::GtuserBbs;
  record.comPort = std::max<std::int16_t>(configPort, 1);
  record.nodeNumber = std::max<std::int16_t>(configNode, 1);
  const std::string line = SplitLines(bytes, 1).front();
  if (line.empty())
    throw Fault(err::IllegalFunctionCall, kGtuserReadLocation, "GTUSER.BBS line is empty");
  const std::array<std::size_t, kBlanks> b = CutPositions(line);
  // Field k runs from blank k up to the character before blank k + 1.
  auto field = [&](std::size_t k) {
    return std::string(TrimBlanks(Mid(line, b[k - 1], b[k] - b[k - 1])));
  };

  record.securityLevel = GtuserSecurityLevel(line.front());
  record.firstName = field(1);
  // A lone ";" stands for no last name; the single blank stored instead also ends up in userName.
  record.lastName = field(2) == ";" ? std::string(" ") : field(2);
  std::string speed = field(4);
  std::size_t comma = speed.find(',');
  if (comma != std::string::npos) {
    // "38400,14400" gives lockedSpeed "38400" and connectSpeed "14400". The min() turns a part of
    // nothing but blanks into an empty string, where substr would otherwise throw.
    std::string_view before = std::string_view(speed).substr(0, comma);
    std::string_view after = std::string_view(speed).substr(comma + 1);
    record.lockedSpeed =
        std::string(before.substr(std::min(before.find_first_not_of(' '), before.size())));
    record.connectSpeed = std::string(after.substr(0, after.find_last_not_of(' ') + 1));
  } else {
    record.connectSpeed = speed;
  }
  // Tested on the whole field after the split, so LOCAL on either side of a comma replaces the
  // connect speed.
  if (speed.find("LOCAL") != std::string::npos) {
    record.connectSpeed = "LOCAL";
    record.localMode = kTrue;
  }
  if (field(5) == "ANSI") record.ansiAvailable = kTrue;
  record.lastCallDate = field(6);
  record.gtuser.minutesAllowedA = ParseInt16(field(7), kGtuserReadLocation);
  record.gtuser.minutesAllowedB = ParseInt16(field(8), kGtuserReadLocation);
  SetLogonTime(record, Right(line, 5));
  if (line.find(" SY ") != std::string::npos) record.isSysop = kTrue;
  record.userName = record.firstName + " " + record.lastName;

  // The call may have begun before midnight.
  int elapsed = moment.minuteOfDay() - record.logonMinute;
  // Logon at 23:50 (1430) and now 00:10 (10) gives -1420, corrected to 20; with allowances 60 and
  // 45 that leaves 25. The result goes negative once the time is used up.
  if (elapsed < 0) elapsed += 1440;
  int allowed = std::min(record.gtuser.minutesAllowedA, record.gtuser.minutesAllowedB);
  record.minutesLeftAtEntry = RoundToInt16(allowed - elapsed, kGtuserReadLocation);
  record.localDisplay = kTrue;
}

void ReadGtuserBbs(SessionRecord& record, const DropFileContext& context) {
  // Set before the read, so the record carries its kind even when ReadDropFile throws.
  record.dropFileKind = DropFileKind::GtuserBbs;
  std::string bytes = ReadDropFile(record.dropFilePath, kGtuserReadLocation);
  DecodeGtuserBbs(bytes, MomentFrom(context.clock), context.configPort, context.configNode, record);
}

}  // namespace tempora
