/*
 * Turns the lines of TRIBBS.SYS into a session record and back through one table, in which each
 * rule pairs a reader with a writer. Decoding splits the bytes, runs the rules over the lines and
 * then sets values for which the format has no line. Encoding runs the writers of the same table
 * and joins their texts with the line end noted while decoding.
 */
#include "dropfile/tribbs.h"

#include <array>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using Ctx = LineReadContext;
using Rec = SessionRecord;

// Lines arrive untrimmed, so blanks are dropped before comparing; a lower-case y or an empty line
// counts as no.
bool IsY(const std::string& line) { return TrimBlanks(line) == "Y"; }

// Without a blank in the line, firstName keeps its earlier value.
void ReadUserName(Ctx& c, const std::string& line) {
  c.record.userName = line;
  std::size_t blank = line.find(' ');
  if (blank != std::string::npos) c.record.firstName = line.substr(0, blank);
}

// Line 18 replaces the configured sysop; a single word leaves the
// configured first and last names in place.
void ReadSysop(Ctx& c, const std::string& line) {
  Rec& r = c.record;
  // Trimming first keeps a leading blank from becoming the split point, which would leave the
  // first name empty.
  r.sysopName = std::string(TrimBlanks(line));
  std::size_t blank = r.sysopName.find(' ');
  if (blank != std::string::npos) {
    r.sysopFirstName = r.sysopName.substr(0, blank);
    // Everything after the first blank goes here, so three words give a two-word last name.
    r.sysopLastName = r.sysopName.substr(blank + 1);
  }
}

constexpr auto kLines = std::to_array<LineRule>({
    /* 1*/ {[](Ctx& c, const std::string& s) {
              c.record.userRecordNumber = c.Int16(s);
              c.record.isSysop = AsFlag(c.record.userRecordNumber == 1);
            },
            [](const Rec& r) { return NumberText(r.userRecordNumber); }},
    /* 2*/ {ReadUserName, [](const Rec& r) { return r.userName; }},
    /* 3*/
    {[](Ctx& c, const std::string& s) { c.record.password = s; },
     [](const Rec& r) { return r.password; }},
    /* 4*/
    {[](Ctx& c, const std::string& s) { c.record.securityLevel = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.securityLevel); }},
    /* 5*/
    {[](Ctx& c, const std::string& s) { c.record.expertMode = std::string(TrimBlanks(s)); },
     [](const Rec& r) { return r.expertMode; }},
    /* 6*/
    {[](Ctx& c, const std::string& s) {
       c.record.ansiAvailable = c.record.ansiActive = AsFlag(IsY(s));
     },
     [](const Rec& r) { return YesNo(r.ansiActive); }},
    /* 7*/
    {[](Ctx& c, const std::string& s) { c.record.minutesLeftAtEntry = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.minutesLeft); }},
    /* 8*/
    {[](Ctx& c, const std::string& s) { c.record.homePhone = s; },
     [](const Rec& r) { return r.homePhone; }},
    /* 9*/
    {[](Ctx& c, const std::string& s) { c.record.city = s; }, [](const Rec& r) { return r.city; }},
    /*10*/
    {[](Ctx& c, const std::string& s) { c.record.birthDate = s; },
     [](const Rec& r) { return r.birthDate; }},
    /*11*/
    {[](Ctx& c, const std::string& s) { c.record.nodeNumber = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.nodeNumber); }},
    /*12*/
    {[](Ctx& c, const std::string& s) { c.record.comPort = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.comPort); }},
    /*13*/
    {[](Ctx& c, const std::string& s) {
       // The record holds LOCAL for a speed of 0, and the writer turns it back. The match is
       // exact, so a 0 with blanks around it stays as read.
       c.record.connectSpeed = s == "0" ? std::string("LOCAL") : s;
     },
     [](const Rec& r) { return r.connectSpeed == "LOCAL" ? std::string("0") : r.connectSpeed; }},
    /*14*/
    {[](Ctx& c, const std::string& s) {
       c.record.lockedSpeed = s == "0" ? c.record.connectSpeed : s;
     },
     [](const Rec& r) { return r.lockedSpeed == "LOCAL" ? std::string("0") : r.lockedSpeed; }},
    /*15*/
    {[](Ctx& c, const std::string& s) { c.record.tribbs.flowControl = s; },
     [](const Rec& r) { return r.tribbs.flowControl; }},
    /*16*/
    {[](Ctx& c, const std::string& s) { c.record.errorCorrected = AsFlag(IsY(s)); },
     [](const Rec& r) { return YesNo(r.errorCorrected); }},
    /*17*/
    {[](Ctx& c, const std::string& s) { c.record.tribbs.bbsName = s; },
     [](const Rec& r) { return r.tribbs.bbsName; }},
    /*18*/ {ReadSysop, [](const Rec& r) { return r.sysopName; }},
});
static_assert(kLines.size() == kTribbsLines);

}  // namespace

void DecodeTribbsSys(std::string_view bytes, const ReadMoment& moment, SessionRecord& record) {
  record.dropFileLineEnd = std::string(LineEndOf(bytes));
  record.dropFileKind = DropFileKind::TribbsSys;
  // Passing false keeps the blanks around each line, so texts such as the password go back as they
  // came.
  std::vector<std::string> lines = SplitLines(bytes, kTribbsLines, false);
  LineReadContext context{record, moment, kTribbsReadLocation};
  ReadLines(kLines, lines, context);
  record.localDisplay = kTrue;
  // No line carries a logon time, so the moment of reading stands in for it: "14:30" gives
  // logonMinute 870.
  SetLogonTime(record, moment.timeText);
  record.timesOn = 1;
  record.lastCallDate = "01-01-80";
}

std::string EncodeTribbsSys(const SessionRecord& record) {
  return JoinLines(WriteLines(kLines, record, kTribbsLines), record.dropFileLineEnd);
}

void ReadTribbsSys(SessionRecord& record, const DropFileContext& context) {
  record.dropFileKind = DropFileKind::TribbsSys;
  std::string bytes = ReadDropFile(record.dropFilePath, kTribbsReadLocation);
  DecodeTribbsSys(bytes, MomentFrom(context.clock), record);
}

// The whole text is encoded before ReplaceFile is called, so an exception while encoding leaves
// the existing file untouched.
void WriteTribbsSys(const SessionRecord& record, const DropFileContext& context) {
  ReplaceFile(record.dropFilePath, EncodeTribbsSys(record), kTribbsWriteLocation,
              context.beforeRename);
}

}  // namespace tempora
