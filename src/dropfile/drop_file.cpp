/*
 * Chooses the reader and writer for a drop file from one constant table with a row per format. A
 * path is matched against the rows to get a kind, and later calls find the row again by that kind.
 * Reading goes through the row's function and then checks the caller's name; writing uses the kind
 * stored in the record, not the path.
 */
#include "dropfile/drop_file.h"

#include "dropfile/bbsdev.h"
#include "dropfile/callinfo.h"
#include "dropfile/door32.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo.h"
#include "dropfile/gtuser.h"
#include "dropfile/pcboard.h"
#include "dropfile/sfdoors.h"
#include "dropfile/text_lines.h"
#include "dropfile/tribbs.h"
#include "dropfile/userinfo.h"
#include "machine/fault.h"

namespace tempora {
namespace {

// The comparison is exact and the table's names are upper case, so the path must be upper-cased
// first. "/BBS/DORINFO2.DEF" matches by its last twelve characters, "DORINFO2.DEF", while a
// directory named DORINFO further left does not count.
bool Selects(const DropFileFormat& format, std::string_view upperPath) {
  switch (format.match) {
    case NameMatch::Ending:
      return upperPath.ends_with(format.name);
    case NameMatch::InLastTwelve:
      return Right(upperPath, 12).find(format.name) != std::string_view::npos;
  }
  return false;
}

// The listing order. No path is selected by two rows (no name's ending is
// another's, and "DORINFO" fits in none of the other endings' last twelve
// characters), so the order of the tests does not matter.
constexpr DropFileFormat kFormats[] = {
    {DropFileKind::UsersSys, "USERS.SYS", NameMatch::Ending, "USERS.SYS", ReadUsersSys,
     WriteUsersSys, true, pcboard_location::UsersSysReader},
    {DropFileKind::PcboardSys, "PCBOARD.SYS", NameMatch::Ending, "PCBOARD.SYS", ReadPcboardSys,
     WritePcboardSys, true, pcboard_location::PcboardSysReader},
    {DropFileKind::DoorSys, "DOOR.SYS", NameMatch::Ending, "DOOR.SYS", ReadDoorSys, WriteDoorSys,
     false, kDoorSysReadLocation},
    {DropFileKind::CallinfoBbs, "CALLINFO.BBS", NameMatch::Ending, "CALLINFO.BBS", ReadCallinfoBbs,
     WriteCallinfoBbs, false, kCallinfoReadLocation},
    {DropFileKind::UserinfoDat, "USERINFO.DAT", NameMatch::Ending, "USERINFO.DAT", ReadUserinfoDat,
     WriteUserinfoDat, false, kUserinfoReadLocation},
    {DropFileKind::DorinfoDef, "DORINFO", NameMatch::InLastTwelve, "DORINFOx.DEF", ReadDorinfoDef,
     WriteDorinfoDef, false, kDorinfoReadLocation},
    {DropFileKind::SfdoorsDat, "SFDOORS.DAT", NameMatch::Ending, "SFDOORS.DAT", ReadSfdoorsDat,
     WriteSfdoorsDat, false, kSfdoorsReadLocation},
    {DropFileKind::GtuserBbs, "GTUSER.BBS", NameMatch::Ending, "GTUSER.BBS", ReadGtuserBbs, nullptr,
     false, kGtuserReadLocation},
    {DropFileKind::TribbsSys, "TRIBBS.SYS", NameMatch::Ending, "TRIBBS.SYS", ReadTribbsSys,
     WriteTribbsSys, false, kTribbsReadLocation},
    {DropFileKind::Door32Sys, "DOOR32.SYS", NameMatch::Ending, "DOOR32.SYS", ReadDoor32Sys, nullptr,
     false, kDoor32ReadLocation},
    {DropFileKind::BbsdevDrp, "BBSDEV.DRP", NameMatch::Ending, "BBSDEV.DRP", ReadBbsdevDrp, nullptr,
     false, kBbsdevReadLocation},
};

}  // namespace

// The table has static storage, so the span and the pointers from FormatOf stay valid for the
// whole run.
std::span<const DropFileFormat> DropFileFormats() { return kFormats; }

const DropFileFormat* FormatOf(DropFileKind kind) {
  for (const DropFileFormat& format : kFormats) {
    if (format.kind == kind) return &format;
  }
  // DropFileKind::None has no row and ends here, so callers must test for null.
  return nullptr;
}

DropFileKind KindForPath(std::string_view path) {
  // Trimming comes first because a trailing blank would defeat the test on the path's ending.
  const std::string upper = UpperAscii(TrimBlanks(path));
  for (const DropFileFormat& format : kFormats) {
    if (Selects(format, upper)) return format.kind;
  }
  return DropFileKind::None;
}

void ReadDropFile(DropFileKind kind, SessionRecord& record, const DropFileContext& context) {
  const DropFileFormat* format = FormatOf(kind);
  if (format == nullptr)
    throw Fault(err::IllegalFunctionCall, 0, "no reader for this drop-file kind");
  format->read(record, context);
  // Tested after the reader has run, as only then is the name filled in. Blanks must be trimmed:
  // DORINFO joins first and last name with a blank, so two empty lines give " ", not an empty
  // text.
  if (TrimBlanks(record.userName).empty())
    throw Fault(err::InputPastEnd, format->readLocation,
                std::string(format->listedName) + ": the caller's name is empty");
}

bool HasWriter(DropFileKind kind) {
  const DropFileFormat* format = FormatOf(kind);
  return format != nullptr && format->write != nullptr;
}

// Not the negation of HasWriter: for None both return false.
bool IsReadOnly(DropFileKind kind) {
  const DropFileFormat* format = FormatOf(kind);
  return format != nullptr && format->write == nullptr;
}

bool HasSysopFlag(DropFileKind kind) {
  const DropFileFormat* format = FormatOf(kind);
  return format != nullptr && format->hasSysopFlag;
}

void WriteDropFile(const SessionRecord& record, const DropFileContext& context) {
  const DropFileFormat* format = FormatOf(record.dropFileKind);
  if (format == nullptr)
    throw Fault(err::IllegalFunctionCall, 180, "no writer for this drop-file kind");
  // A read-only kind returns quietly here, unlike a kind without a row, which has thrown above.
  if (format->write != nullptr) format->write(record, context);
}

}  // namespace tempora
