/*
 * Maps the lines of a DORINFO drop file to a session record and back through one table that pairs
 * a reading and a writing step for each line. Decoding runs the table in two parts, because the
 * port and speed must be known before the caller is judged local or remote, and then fills in what
 * the format does not hold. Encoding runs the writing steps of the same table, and the two file
 * functions add only the file access.
 */
#include "dropfile/dorinfo.h"

#include <array>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using Ctx = LineReadContext;
using Rec = SessionRecord;

// Line 4: the port. A text too short to hold a number after "COM" reads as
// port 0; the local decision follows after line 5.
void ReadPort(Ctx& c, const std::string& line) {
  c.record.comPortText = line;
  // "COM2" gives port 2: the digits start at offset 3.
  c.record.comPort = line.size() < 3 ? std::int16_t{0} : c.Int16(Mid(line, 3));
}

// Line 5: the speed is the text before the first blank ("2400 BAUD,N,8,1");
// a line without a blank gives no speed.
void ReadSpeedLine(Ctx& c, const std::string& line) {
  c.record.dorinfo.speedLine = line;
  // The npos test matters, since substr(0, npos) would take the whole line as the speed.
  std::size_t blank = line.find(' ');
  if (blank != std::string::npos) c.record.connectSpeed = line.substr(0, blank);
}

constexpr auto kLines = std::to_array<LineRule>({
    /* 1*/ {[](Ctx& c, const std::string& s) { c.record.dorinfo.bbsName = s; },
            [](const Rec& r) { return std::string(TrimBlanks(r.dorinfo.bbsName)); }},
    /* 2*/
    {[](Ctx& c, const std::string& s) { c.record.dorinfo.sysopFirstName = s; },
     [](const Rec& r) { return r.dorinfo.sysopFirstName; }},
    /* 3*/
    {[](Ctx& c, const std::string& s) { c.record.dorinfo.sysopLastName = s; },
     [](const Rec& r) { return r.dorinfo.sysopLastName; }},
    /* 4*/
    {ReadPort, [](const Rec& r) { return r.localMode != 0 ? std::string("COM0") : r.comPortText; }},
    /* 5*/ {ReadSpeedLine, [](const Rec& r) { return r.dorinfo.speedLine; }},
    /* 6*/
    {[](Ctx& c, const std::string& s) { c.record.dorinfo.line6 = s; },
     [](const Rec& r) { return r.dorinfo.line6; }},
    /* 7*/
    {[](Ctx& c, const std::string& s) { c.record.firstName = s; },
     [](const Rec& r) { return r.firstName; }},
    /* 8*/
    {[](Ctx& c, const std::string& s) { c.record.lastName = s; },
     [](const Rec& r) { return r.lastName; }},
    /* 9*/
    {[](Ctx& c, const std::string& s) { c.record.city = s; }, [](const Rec& r) { return r.city; }},
    /*10*/
    {[](Ctx& c, const std::string& s) {
       c.record.graphicsText = s;
       // Only the exact text "0" turns ANSI off; an empty line leaves it on.
       c.record.ansiAvailable = AsFlag(s != "0");
     },
     [](const Rec& r) { return r.graphicsText; }},
    /*11*/
    {[](Ctx& c, const std::string& s) { c.record.securityLevel = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.securityLevel, true); }},
    /*12*/
    {[](Ctx& c, const std::string& s) { c.record.minutesLeftAtEntry = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.minutesLeft, true); }},
    /*13*/
    {[](Ctx& c, const std::string& s) { c.record.dorinfo.line13 = s; },
     [](const Rec& r) { return r.dorinfo.line13; }},
});
static_assert(kLines.size() == kDorinfoLines);

}  // namespace

void DecodeDorinfoDef(std::string_view bytes, std::string_view path, const ReadMoment& moment,
                      SessionRecord& record) {
  record.dropFileLineEnd = std::string(LineEndOf(bytes));
  record.dropFileKind = DropFileKind::DorinfoDef;
  std::vector<std::string> lines = SplitLines(bytes, kDorinfoLines);
  LineReadContext context{record, moment, kDorinfoReadLocation};
  ReadLines(std::span(kLines).first(5), lines, context);
  if (record.comPort >= 1 && record.comPort <= 15) {
    record.localMode = 0;
  } else {
    record.localMode = kTrue;
    record.comPort = 0;
    record.isSysop = kTrue;
    record.connectSpeed = "LOCAL";
  }
  ReadLines(std::span(kLines).subspan(5), std::span(lines).subspan(5), context);
  record.userName = record.firstName + " " + record.lastName;
  // DORINFO1.DEF is node 1: the character after "DORINFO" in the name.
  record.nodeNumber = ParseInt16(Mid(Right(path, 12), 7, 1), kDorinfoReadLocation);
  // A name without a digit there, such as DORINFO.DEF, parses as 0 and becomes node 1.
  if (record.nodeNumber < 1) record.nodeNumber = 1;
  record.localDisplay = kTrue;
  // Copied after the local decision, so a local caller gets "LOCAL" here too.
  record.lockedSpeed = record.connectSpeed;
  SetLogonTime(record, moment.timeText);
  record.timesOn = 1;
  record.lastCallDate = "01-01-80";
}

std::string EncodeDorinfoDef(const SessionRecord& record) {
  return JoinLines(WriteLines(kLines, record, record.dorinfo.line13.empty() ? 12 : 13),
                   record.dropFileLineEnd);
}

void ReadDorinfoDef(SessionRecord& record, const DropFileContext& context) {
  record.dropFileKind = DropFileKind::DorinfoDef;
  // This is the two-argument overload of the file layer, which returns bytes, not the dispatcher
  // that takes a kind.
  std::string bytes = ReadDropFile(record.dropFilePath, kDorinfoReadLocation);
  DecodeDorinfoDef(bytes, record.dropFilePath, MomentFrom(context.clock), record);
}

void WriteDorinfoDef(const SessionRecord& record, const DropFileContext& context) {
  // The text is encoded in full before ReplaceFile touches the disk.
  ReplaceFile(record.dropFilePath, EncodeDorinfoDef(record), kDorinfoWriteLocation,
              context.beforeRename);
}

}  // namespace tempora
