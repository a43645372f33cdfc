#include "dropfile/callinfo.h"

#include <algorithm>
#include <array>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using Ctx = LineReadContext;
using Rec = SessionRecord;

// One pair of a table searched both ways, by code when reading and by speed when writing. Neither
// column may hold a duplicate, since the search stops at the first match.
struct SpeedCode {
  std::string_view code;
  std::string_view speed;
};

// Line 2 holds a code, not a speed; "5" is a local caller.
constexpr auto kSpeedCodes = std::to_array<SpeedCode>({
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
});

void SetLocal(Rec& r) {
  r.connectSpeed = "LOCAL";
  r.localMode = kTrue;
}

void ReadSpeedCode(Ctx& c, const std::string& line) {
  auto code = std::find_if(kSpeedCodes.begin(), kSpeedCodes.end(),
                           [&](const SpeedCode& s) { return s.code == line; });
  // A code outside the table is kept as it stands: "3" becomes "9600", but "7" stays "7" and is
  // written back as "7".
  c.record.connectSpeed = code == kSpeedCodes.end() ? line : std::string(code->speed);
  // Catches code "5" as well as a line that spells out LOCAL. The flag is set here but not cleared
  // for other speeds.
  if (c.record.connectSpeed == "LOCAL") c.record.localMode = kTrue;
}

std::string WriteSpeedCode(const Rec& r) {
  auto code = std::find_if(kSpeedCodes.begin(), kSpeedCodes.end(),
                           [&](const SpeedCode& s) { return s.speed == r.connectSpeed; });
  return code == kSpeedCodes.end() ? r.connectSpeed : std::string(code->code);
}

// Line 29: the port. A text too short to hold a number after "COM" (one BBS
// writes a bare "1") reads as port 0.
void ReadPort(Ctx& c, const std::string& line) {
  Rec& r = c.record;
  r.comPortText = line;
  r.comPort = line.size() < 3 ? std::int16_t{0} : c.Int16(Mid(line, 3));
  if (r.comPort < 1 || r.comPort > 15) {
    r.comPort = 0;
    SetLocal(r);
  }
}

// Lines 31 to 36 are optional: an empty line leaves the field as it was.
template <void (*Read)(Ctx&, const std::string&)>
void IfPresent(Ctx& c, const std::string& line) {
  // The reader is a template argument, so each instance is an ordinary function with the same
  // signature as ReadPort and needs no captured state.
  if (!line.empty()) Read(c, line);
}

constexpr auto kLines = std::to_array<LineRule>({
    /* 1*/ {[](Ctx& c, const std::string& s) { c.record.userName = s; },
            [](const Rec& r) { return r.userName; }},
    /* 2*/ {ReadSpeedCode, WriteSpeedCode},
    /* 3*/
    {[](Ctx& c, const std::string& s) { c.record.city = s; }, [](const Rec& r) { return r.city; }},
    /* 4*/
    {[](Ctx& c, const std::string& s) { c.record.securityLevel = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.securityLevel); }},
    /* 5*/
    {[](Ctx& c, const std::string& s) { c.record.minutesLeftAtEntry = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.minutesLeft); }},
    /* 6*/
    {[](Ctx& c, const std::string& s) {
       c.record.graphicsText = s;
       // An exact match: "color" leaves ANSI off, though the text is still written back.
       c.record.ansiAvailable = AsFlag(s == "COLOR");
     },
     [](const Rec& r) { return r.graphicsText; }},
    /* 7*/
    {[](Ctx& c, const std::string& s) { c.record.password = s; },
     [](const Rec& r) { return r.password; }},
    /* 8*/
    {[](Ctx& c, const std::string& s) {
       c.record.userRecordNumber = c.Int16(s);
       c.record.isSysop = AsFlag(c.record.userRecordNumber == 1);
     },
     [](const Rec& r) { return NumberText(r.userRecordNumber); }},
    /* 9*/
    {[](Ctx& c, const std::string& s) { c.record.minutesUsed = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.minutesUsed); }},
    /*10*/
    {[](Ctx& c, const std::string& s) { c.record.callinfo.line10 = s; },
     [](const Rec& r) { return r.callinfo.line10; }},
    /*11*/
    {[](Ctx& c, const std::string& s) {
       c.record.callinfo.logonLine = s;
       // The time is the first five characters; trimming covers a short hour, so "9:05 " becomes
       // "9:05". The whole line is kept above for writing.
       SetLogonTime(c.record, TrimBlanks(Left(s, 5)));
     },
     [](const Rec& r) { return r.callinfo.logonLine; }},
    /*12*/
    {[](Ctx& c, const std::string& s) { c.record.callinfo.conferences = s; },
     [](const Rec& r) { return r.callinfo.conferences; }},
    /*13*/
    {[](Ctx& c, const std::string& s) { c.record.callinfo.filesToday = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.callinfo.filesToday); }},
    /*14*/
    {[](Ctx& c, const std::string& s) { c.record.callinfo.kbDailyLimit = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.callinfo.kbDailyLimit); }},
    /*15*/
    {[](Ctx& c, const std::string& s) { c.record.callinfo.kbDownloadedToday = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.callinfo.kbDownloadedToday); }},
    /*16*/
    {[](Ctx& c, const std::string& s) { c.record.callinfo.line16 = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.callinfo.line16); }},
    /*17*/
    {[](Ctx& c, const std::string& s) { c.record.homePhone = s; },
     [](const Rec& r) { return r.homePhone; }},
    /*18*/
    {[](Ctx& c, const std::string& s) {
       c.record.callinfo.lastCallLine = s;
       // Only the date part is converted, "03/15/95" to "03-15-95"; the writer uses lastCallLine,
       // which keeps the slashes and whatever follows.
       c.record.lastCallDate = std::string(Left(s, 8));
       std::replace(c.record.lastCallDate.begin(), c.record.lastCallDate.end(), '/', '-');
     },
     [](const Rec& r) { return r.callinfo.lastCallLine; }},
    /*19*/
    {[](Ctx& c, const std::string& s) { c.record.expertMode = s; },
     [](const Rec& r) { return r.expertMode; }},
    /*20*/
    {[](Ctx& c, const std::string& s) { c.record.protocol = s; },
     [](const Rec& r) { return r.protocol; }},
    /*21*/
    {[](Ctx& c, const std::string& s) { c.record.lastScanDate = s; },
     [](const Rec& r) { return r.lastScanDate; }},
    /*22*/
    {[](Ctx& c, const std::string& s) { c.record.timesOn = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.timesOn); }},
    /*23*/
    {[](Ctx& c, const std::string& s) { c.record.pageLength = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.pageLength); }},
    /*24*/
    {[](Ctx& c, const std::string& s) { c.record.callinfo.line24 = s; },
     [](const Rec& r) { return r.callinfo.line24; }},
    /*25*/
    {[](Ctx& c, const std::string& s) { c.record.uploads = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.uploads); }},
    /*26*/
    {[](Ctx& c, const std::string& s) { c.record.downloads = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.downloads); }},
    /*27*/
    {[](Ctx& c, const std::string& s) { c.record.callinfo.line27 = s; },
     [](const Rec& r) { return r.callinfo.line27; }},
    /*28*/
    {[](Ctx& c, const std::string& s) {
       c.record.callinfo.localLine = s;
       if (UpperAscii(s) == "LOCAL") SetLocal(c.record);
     },
     [](const Rec& r) { return r.callinfo.localLine; }},
    /*29*/ {ReadPort, [](const Rec& r) { return r.comPortText; }},
    /*30*/
    {[](Ctx& c, const std::string& s) { c.record.birthDate = s; },
     [](const Rec& r) { return r.birthDate; }},
    /*31*/
    {IfPresent<[](Ctx& c, const std::string& s) { c.record.lockedSpeed = s; }>,
     [](const Rec& r) { return r.lockedSpeed; }},
    /*32*/
    {IfPresent<[](Ctx& c, const std::string& s) { c.record.callinfo.line32 = s; }>,
     [](const Rec& r) { return r.callinfo.line32; }},
    /*33*/
    {IfPresent<[](Ctx& c, const std::string& s) {
       c.record.callinfo.connectMessage = s;
       // Sets the flag on a match and otherwise leaves it alone.
       if (s.find("MNP") != std::string::npos) c.record.errorCorrected = kTrue;
     }>,
     [](const Rec& r) { return r.callinfo.connectMessage; }},
    /*34*/
    {IfPresent<[](Ctx& c, const std::string& s) { c.record.callinfo.line34 = s; }>,
     [](const Rec& r) { return r.callinfo.line34; }},
    /*35*/
    {IfPresent<[](Ctx& c, const std::string& s) {
       // Node numbers start at 1, so "0" or a negative number is raised to 1.
       c.record.nodeNumber = std::max<std::int16_t>(c.Int16(s), 1);
     }>,
     [](const Rec& r) { return NumberText(r.nodeNumber); }},
    /*36*/
    {IfPresent<[](Ctx& c, const std::string& s) { c.record.callinfo.line36 = s; }>,
     [](const Rec& r) { return r.callinfo.line36; }},
});
// Catches a rule added or dropped by mistake, though not two rules swapped.
static_assert(kLines.size() == kCallinfoLines);

}  // namespace

void DecodeCallinfoBbs(std::string_view bytes, SessionRecord& record) {
  record.dropFileLineEnd = std::string(LineEndOf(bytes));
  record.dropFileKind = DropFileKind::CallinfoBbs;
  std::vector<std::string> lines = SplitLines(bytes, kCallinfoLines);
  const ReadMoment unused;
  LineReadContext context{record, unused, kCallinfoReadLocation};
  ReadLines(std::span(kLines).first(30), lines, context);
  record.nodeNumber = 1;
  ReadLines(std::span(kLines).subspan(30), std::span(lines).subspan(30), context);
  record.localDisplay = kTrue;
}

// Numbers are rebuilt from their parsed fields, while text lines come from the stored strings.
std::string EncodeCallinfoBbs(const SessionRecord& record) {
  return JoinLines(WriteLines(kLines, record, kCallinfoLines), record.dropFileLineEnd);
}

void ReadCallinfoBbs(SessionRecord& record, const DropFileContext&) {
  // Set before the read too, so the record already names its format should ReadDropFile throw.
  record.dropFileKind = DropFileKind::CallinfoBbs;
  DecodeCallinfoBbs(ReadDropFile(record.dropFilePath, kCallinfoReadLocation), record);
}

// The full text is built before ReplaceFile is entered, so encoding is over before the file is
// touched.
void WriteCallinfoBbs(const SessionRecord& record, const DropFileContext& context) {
  ReplaceFile(record.dropFilePath, EncodeCallinfoBbs(record), kCallinfoWriteLocation,
              context.beforeRename);
}

}  // namespace tempora
