/*
 * Reads a session from two files and writes one of them back. The reader first loads the companion
 * DOOR.SYS into the record, then decodes USERINFO.DAT over it, so that where both set a field the
 * latter's value stands. A table of reader and writer pairs, one per line, serves both decoding
 * and encoding. Both steps of reading find their file through record.dropFilePath, which is
 * switched to the companion for the first step and put back for the second.
 */
#include "dropfile/userinfo.h"

#include <array>

#include "dropfile/door_sys.h"
#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using Ctx = LineReadContext;
using Rec = SessionRecord;

constexpr auto kLines = std::to_array<LineRule>({
    /* 1*/ {[](Ctx& c, const std::string& s) { c.record.userName = s; },
            [](const Rec& r) { return r.userName; }},
    /* 2*/
    {[](Ctx& c, const std::string& s) { c.record.connectSpeed = s; },
     [](const Rec& r) { return r.connectSpeed; }},
    /* 3*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line3 = s; },
     [](const Rec& r) { return r.userinfo.line3; }},
    /* 4*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line4 = s; },
     [](const Rec& r) { return r.userinfo.line4; }},
    /* 5*/
    {[](Ctx& c, const std::string& s) { c.record.errorCorrected = AsFlag(s == "Y"); },
     [](const Rec& r) { return YesNo(r.errorCorrected); }},
    /* 6*/
    {[](Ctx& c, const std::string& s) {
       // The whole line is kept because only its first five characters are interpreted, and the
       // writer returns it unchanged.
       c.record.userinfo.logonLine = s;
       // The minutes are taken from the last two characters, so a blank left by the cut must go:
       // "9:05 " would otherwise end in "5 " instead of "05".
       SetLogonTime(c.record, TrimBlanks(Left(s, 5)));
     },
     [](const Rec& r) { return r.userinfo.logonLine; }},
    /* 7*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line7 = s; },
     [](const Rec& r) { return r.userinfo.line7; }},
    /* 8*/
    {[](Ctx& c, const std::string& s) { c.record.minutesLeftAtEntry = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.minutesLeft); }},
    /* 9*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line9 = s; },
     [](const Rec& r) { return r.userinfo.line9; }},
    /*10*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line10 = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.userinfo.line10); }},
    /*11*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line11 = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.userinfo.line11); }},
    /*12*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line12 = s; },
     [](const Rec& r) { return r.userinfo.line12; }},
    /*13*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line13 = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.userinfo.line13); }},
    /*14*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line14 = s; },
     [](const Rec& r) { return r.userinfo.line14; }},
    /*15*/
    {[](Ctx& c, const std::string& s) { c.record.alias = s; },
     [](const Rec& r) { return r.alias; }},
    /*16*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line16 = s; },
     [](const Rec& r) { return r.userinfo.line16; }},
    /*17*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line17 = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.userinfo.line17); }},
    /*18*/
    {[](Ctx& c, const std::string& s) { c.record.userinfo.line18 = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.userinfo.line18); }},
    /*19*/
    {[](Ctx& c, const std::string& s) { c.record.lastScanDate = s; },
     [](const Rec& r) { return std::string(TrimBlanks(r.lastScanDate)); }},
});
// Rules match lines by position, so a missing or extra one stops the build.
static_assert(kLines.size() == kUserinfoLines);

}  // namespace

void DecodeUserinfoDat(std::string_view bytes, SessionRecord& record) {
  // Replaces any line end noted from DOOR.SYS, as encoding must use the one of the file it
  // rewrites.
  record.dropFileLineEnd = std::string(LineEndOf(bytes));
  record.dropFileKind = DropFileKind::UserinfoDat;
  std::vector<std::string> lines = SplitLines(bytes, kUserinfoLines);
  const ReadMoment unused;
  LineReadContext context{record, unused, kUserinfoReadLocation};
  ReadLines(kLines, lines, context);
}

std::string EncodeUserinfoDat(const SessionRecord& record) {
  return JoinLines(WriteLines(kLines, record, kUserinfoLines), record.dropFileLineEnd);
}

// Cuts the last 12 characters, the length of "USERINFO.DAT", and puts the other name there:
// "node1/userinfo.dat" gives "node1/door.sys". The file name must have that length for the cut to
// fall at the directory. A path of 12 characters or fewer gives the bare name.
std::string CompanionDoorSysPath(std::string_view path) {
  std::string_view name = Right(path, 12);
  // On a case-sensitive file system the BBS's own spelling decides.
  bool lowerCase = !name.empty() && name.front() >= 'a' && name.front() <= 'z';
  std::string companion(path.substr(0, path.size() - name.size()));
  return companion + (lowerCase ? "door.sys" : "DOOR.SYS");
}

void ReadUserinfoDat(SessionRecord& record, const DropFileContext& context) {
  // A copy is needed because the next statement overwrites the field.
  const std::string configured = record.dropFilePath;
  record.dropFilePath = CompanionDoorSysPath(configured);
  try {
    ReadDoorSys(record, context);
  } catch (...) {
    // Without this, a failed read would leave the record pointing at DOOR.SYS; other fields
    // already filled in are not rolled back.
    record.dropFilePath = configured;
    throw;
  }
  record.dropFilePath = configured;
  // Set before USERINFO.DAT is read, so the kind is right even if that read throws.
  record.dropFileKind = DropFileKind::UserinfoDat;
  DecodeUserinfoDat(ReadDropFile(record.dropFilePath, kUserinfoReadLocation), record);
}

// Writes to the configured path, which reading has restored, so DOOR.SYS is not the file replaced.
void WriteUserinfoDat(const SessionRecord& record, const DropFileContext& context) {
  ReplaceFile(record.dropFilePath, EncodeUserinfoDat(record), kUserinfoWriteLocation,
              context.beforeRename);
}

}  // namespace tempora
