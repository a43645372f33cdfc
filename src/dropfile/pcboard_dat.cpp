// PCBOARD.DAT, PCBoard's configuration text: the door needs three of its
// first 119 lines, and a file that has fewer is not a PCBOARD.DAT.
#include <string>

#include "dropfile/number_text.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

// The line numbers below count from 1, as a sysop would count them in the file, so each lookup
// subtracts 1.
constexpr std::size_t kLinesRead = 119;
constexpr std::size_t kUsersPathLine = 29;
constexpr std::size_t kSysopSecurityLine = 78;
constexpr std::size_t kRecordLockingLine = 90;

}  // namespace

void DecodePcboardDat(std::string_view text, SessionRecord& record, int location) {
  const auto lines = pcboard_detail::LeadingLines(text, kLinesRead);
  if (lines.size() < kLinesRead) {
    throw Fault(err::InputPastEnd, location, "PCBOARD.DAT has fewer than 119 lines");
  }
  record.usersFilePath = std::string(lines[kUsersPathLine - 1]);
  // A blank sysop flag in PCBOARD.SYS means "as PCBOARD.DAT says".
  if (record.pcbSysopFlag.empty() && ParseNumber(lines[kSysopSecurityLine - 1]) == -1.0) {
    record.pcbSysopFlag = "X";
  }
  // An exact text match, unlike the numeric test above: "-1" gives -1, while "-1" followed by a
  // blank gives 0.
  record.recordLocking = lines[kRecordLockingLine - 1] == "-1" ? -1 : 0;
}

// A nonempty `pcbdat` wins. Otherwise a PCBOARD.SYS path swaps its last three characters, so
// "C:\PCB\PCBOARD.SYS" becomes "C:\PCB\PCBOARD.DAT".
std::string PcboardDatPath(const SessionRecord& record, DropFileKind kind,
                           std::string_view pcbdat) {
  if (!pcbdat.empty()) return std::string(pcbdat);
  if (kind == DropFileKind::PcboardSys) {
    // Trailing blanks must go first, or the cut would remove them instead of "SYS".
    const std::string_view path = TrimBlanks(record.dropFilePath);
    return std::string(path.substr(0, path.size() < 3 ? 0 : path.size() - 3)) + "DAT";
  }
  const std::string_view path = record.dropFilePath;
  // Nine is the length of "USERS.SYS"; a shorter path leaves the bare file name.
  return std::string(path.substr(0, path.size() < 9 ? 0 : path.size() - 9)) + "PCBOARD.DAT";
}

std::string PcboardSysBesideUsersSys(std::string_view usersSysPath) {
  return std::string(
             usersSysPath.substr(0, usersSysPath.size() < 9 ? 0 : usersSysPath.size() - 9)) +
         "PCBOARD.SYS";
}

void ReadPcboardDat(SessionRecord& record, DropFileKind kind, const DropFileContext& context,
                    int location) {
  const std::string pcbdat = context.getenv ? context.getenv("PCBDAT") : std::string();
  // Stored before the read, so the record names the path even when reading it throws.
  record.pcbDatPath = PcboardDatPath(record, kind, pcbdat);
  const std::string text =
      pcboard_detail::ReadLeadingLines(record.pcbDatPath, kLinesRead, location);
  DecodePcboardDat(text, record, location);
}

}  // namespace tempora
