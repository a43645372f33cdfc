#include "dropfile/door32.h"

#include <array>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using Ctx = LineReadContext;
using Rec = SessionRecord;

// Reading only: the write half of each rule is never used.
std::string NotWritten(const Rec&) { return {}; }

constexpr auto kLines = std::to_array<LineRule>({
    /* 1*/ {[](Ctx& c, const std::string& s) { c.record.door32.commType = c.Int16(s); },
            NotWritten},
    /* 2*/
    {[](Ctx& c, const std::string& s) { c.record.door32.commHandle = c.Int32(s); }, NotWritten},
    /* 3*/
    {[](Ctx& c, const std::string& s) {
       c.record.connectSpeed = s;
       // The file gives one speed, so both speed fields take the same text.
       c.record.lockedSpeed = s;
     },
     NotWritten},
    /* 4*/ {[](Ctx& c, const std::string& s) { c.record.door32.bbsId = s; }, NotWritten},
    /* 5*/
    {[](Ctx& c, const std::string& s) {
       c.record.userRecordNumber = c.Int16(s);
       // Record number 1 marks the sysop; the test uses the converted number, so it has to follow
       // the conversion.
       c.record.isSysop = AsFlag(c.record.userRecordNumber == 1);
     },
     NotWritten},
    /* 6*/ {[](Ctx& c, const std::string& s) { c.record.userName = s; }, NotWritten},
    /* 7*/ {[](Ctx& c, const std::string& s) { c.record.alias = s; }, NotWritten},
    /* 8*/ {[](Ctx& c, const std::string& s) { c.record.securityLevel = c.Int32(s); }, NotWritten},
    /* 9*/
    {[](Ctx& c, const std::string& s) { c.record.minutesLeftAtEntry = c.Int16(s); }, NotWritten},
    /*10*/
    {[](Ctx& c, const std::string& s) {
       c.record.door32.emulation = c.Int16(s);
       c.record.graphicsText = s;
       c.record.ansiAvailable = AsFlag(c.record.door32.emulation >= 1);
     },
     NotWritten},
    /*11*/ {[](Ctx& c, const std::string& s) { c.record.nodeNumber = c.Int16(s); }, NotWritten},
});
static_assert(kLines.size() == kDoor32Lines);

}  // namespace

void DecodeDoor32Sys(std::string_view bytes, const ReadMoment& moment, SessionRecord& record) {
  record.dropFileKind = DropFileKind::Door32Sys;
  // Not written back, but what the door leaves beside it for the BBS
  // (MODUSER.DAT) takes its line ends.
  record.dropFileLineEnd = std::string(LineEndOf(bytes));
  std::vector<std::string> lines = SplitLines(bytes, kDoor32Lines);
  LineReadContext context{record, moment, kDoor32ReadLocation};
  ReadLines(kLines, lines, context);
  // The file names no COM port. The local line type marks the record local
  // as the other formats' port 0 does; the framework decides local or remote
  // itself, and the speed stays as the BBS wrote it.
  record.comPort = 0;
  if (record.door32.commType == static_cast<std::int16_t>(Door32CommType::Local))
    record.localMode = kTrue;
  record.localDisplay = kTrue;
  SetLogonTime(record, moment.timeText);
  record.timesOn = 1;
  record.lastCallDate = "01-01-80";
}

void ReadDoor32Sys(SessionRecord& record, const DropFileContext& context) {
  // Set before the load, so the record names its kind even if the load throws.
  record.dropFileKind = DropFileKind::Door32Sys;
  std::string bytes = ReadDropFile(record.dropFilePath, kDoor32ReadLocation);
  DecodeDoor32Sys(bytes, MomentFrom(context.clock), record);
}

}  // namespace tempora
