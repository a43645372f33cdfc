#include "dropfile/door_sys.h"

#include <array>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using Ctx = LineReadContext;
using Rec = SessionRecord;

// Exact comparison: a lower-case "y", an empty line or any other text counts as no.
bool IsY(const std::string& line) { return line == "Y"; }

// Line 1: the port. "LOCAL" is held as COM0:; anything but ports 1 to 15
// makes the record say local. A text too short to hold a number after
// "COM" reads as port 0.
void ReadPort(Ctx& c, const std::string& line) {
  Rec& r = c.record;
  // The substitute has the same shape as a real port, so the digit test below handles it with no
  // special case. It is also what gets written back: a line "local" returns as "COM0:".
  r.comPortText = UpperAscii(line) == "LOCAL" ? std::string("COM0:") : line;
  // The length test keeps Mid from starting beyond the end of the text. A bare "1" has one
  // character and gives port 0, while "COM2" leaves "2" to be parsed.
  r.comPort = r.comPortText.size() < 3 ? std::int16_t{0} : c.Int16(Mid(r.comPortText, 3));
  // Out-of-range ports all collapse to 0, so later code has one value to test for local. For
  // "COM16", comPort becomes 0 while comPortText still says "COM16" for the writer.
  if (r.comPort < 1 || r.comPort > 15) {
    r.comPort = 0;
    r.localMode = kTrue;
    r.connectSpeed = "LOCAL";
  }
}

// The text is upper-cased before it is stored, so "gr" matches here and is written back as "GR".
// RIP counts as ANSI too; any other text turns ANSI off.
void ReadGraphics(Ctx& c, const std::string& line) {
  c.record.graphicsText = UpperAscii(line);
  c.record.ansiAvailable = AsFlag(c.record.graphicsText == "GR" || c.record.graphicsText == "RIP");
}

// Line 1 is interpreted after line 2 so that a local port replaces the speed
// that line 2 gave; DecodeDoorSys runs line 2 first for that reason.
constexpr auto kLines = std::to_array<LineRule>({
    /* 1*/ {ReadPort, [](const Rec& r) { return r.comPortText; }},
    /* 2*/
    {[](Ctx& c, const std::string& s) {
       c.record.doorSys.connectSpeedText = s;
       c.record.connectSpeed = s;
     },
     [](const Rec& r) { return r.doorSys.connectSpeedText; }},
    /* 3*/
    {[](Ctx& c, const std::string& s) { c.record.dataBits = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.dataBits); }},
    /* 4*/
    {[](Ctx& c, const std::string& s) { c.record.nodeNumber = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.nodeNumber); }},
    /* 5*/
    {[](Ctx& c, const std::string& s) { c.record.lockedSpeed = s; },
     [](const Rec& r) { return r.lockedSpeed; }},
    /* 6*/
    {[](Ctx& c, const std::string& s) { c.record.localDisplay = AsFlag(IsY(s)); },
     [](const Rec& r) { return YesNo(r.localDisplay); }},
    /* 7*/
    {[](Ctx& c, const std::string& s) { c.record.printerOn = AsFlag(IsY(s)); },
     [](const Rec& r) { return YesNo(r.printerOn); }},
    /* 8*/
    {[](Ctx& c, const std::string& s) { c.record.pageBell = AsFlag(IsY(s)); },
     [](const Rec& r) { return YesNo(r.pageBell); }},
    /* 9*/
    {[](Ctx& c, const std::string& s) { c.record.callerAlarm = AsFlag(IsY(s)); },
     [](const Rec& r) { return YesNo(r.callerAlarm); }},
    /*10*/
    {[](Ctx& c, const std::string& s) { c.record.userName = s; },
     [](const Rec& r) { return r.userName; }},
    /*11*/
    {[](Ctx& c, const std::string& s) { c.record.city = s; }, [](const Rec& r) { return r.city; }},
    /*12*/
    {[](Ctx& c, const std::string& s) { c.record.homePhone = s; },
     [](const Rec& r) { return r.homePhone; }},
    /*13*/
    {[](Ctx& c, const std::string& s) { c.record.dataPhone = s; },
     [](const Rec& r) { return r.dataPhone; }},
    /*14*/
    {[](Ctx& c, const std::string& s) { c.record.password = s; },
     [](const Rec& r) { return r.password; }},
    /*15*/
    {[](Ctx& c, const std::string& s) { c.record.securityLevel = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.securityLevel); }},
    /*16*/
    {[](Ctx& c, const std::string& s) { c.record.timesOn = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.timesOn); }},
    /*17*/
    {[](Ctx& c, const std::string& s) { c.record.lastCallDate = SlashDateToDash(s); },
     [](const Rec& r) { return r.lastCallDate; }},
    /*18*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.secondsLeft = s; },
     [](const Rec& r) { return r.doorSys.secondsLeft; }},
    /*19*/
    {[](Ctx& c, const std::string& s) { c.record.minutesLeftAtEntry = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.minutesLeft); }},
    /*20*/ {ReadGraphics, [](const Rec& r) { return r.graphicsText; }},
    /*21*/
    {[](Ctx& c, const std::string& s) { c.record.pageLength = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.pageLength); }},
    /*22*/
    {[](Ctx& c, const std::string& s) { c.record.expertMode = s; },
     [](const Rec& r) { return r.expertMode; }},
    /*23*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.conferences = s; },
     [](const Rec& r) { return r.doorSys.conferences; }},
    /*24*/
    {[](Ctx& c, const std::string& s) { c.record.conference = s; },
     [](const Rec& r) { return r.conference; }},
    /*25*/
    {[](Ctx& c, const std::string& s) { c.record.expirationDate = s; },
     [](const Rec& r) { return r.expirationDate; }},
    /*26*/
    {[](Ctx& c, const std::string& s) {
       c.record.userRecordNumber = c.Int16(s);
       // Record number 1 is taken as the sysop. The flag is assigned either way, so a value left
       // in the record from before does not linger.
       c.record.isSysop = AsFlag(c.record.userRecordNumber == 1);
     },
     [](const Rec& r) { return NumberText(r.userRecordNumber); }},
    /*27*/
    {[](Ctx& c, const std::string& s) { c.record.protocol = s; },
     [](const Rec& r) { return r.protocol; }},
    /*28*/
    {[](Ctx& c, const std::string& s) { c.record.uploads = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.uploads); }},
    /*29*/
    {[](Ctx& c, const std::string& s) { c.record.downloads = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.downloads); }},
    /*30*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.kbDownloadedToday = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.doorSys.kbDownloadedToday); }},
    /*31*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.kbDailyLimit = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.doorSys.kbDailyLimit); }},
    /*32*/
    {[](Ctx& c, const std::string& s) { c.record.birthDate = s; },
     [](const Rec& r) { return r.birthDate; }},
    /*33*/
    {[](Ctx& c, const std::string& s) { c.record.mainDirPath = s; },
     [](const Rec& r) { return r.mainDirPath; }},
    /*34*/
    {[](Ctx& c, const std::string& s) { c.record.genDirPath = s; },
     [](const Rec& r) { return r.genDirPath; }},
    /*35*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.sysopName = s; },
     [](const Rec& r) { return r.doorSys.sysopName; }},
    /*36*/
    {[](Ctx& c, const std::string& s) { c.record.alias = s; },
     [](const Rec& r) { return r.alias; }},
    /*37*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.eventTime = s; },
     [](const Rec& r) { return r.doorSys.eventTime; }},
    /*38*/
    {[](Ctx& c, const std::string& s) { c.record.errorCorrected = AsFlag(IsY(s)); },
     [](const Rec& r) { return YesNo(r.errorCorrected); }},
    /*39*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.ansiSupported = s; },
     [](const Rec& r) { return r.doorSys.ansiSupported; }},
    /*40*/
    {[](Ctx& c, const std::string& s) {
       // The text is kept beside the flag because the flag knows only yes or no: an answer other
       // than "Y" reads as no, yet is written back as it came.
       c.record.doorSys.recordLockingText = s;
       c.record.recordLocking = AsFlag(IsY(s));
     },
     [](const Rec& r) { return r.doorSys.recordLockingText; }},
    /*41*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.defaultColour = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.doorSys.defaultColour); }},
    /*42*/
    {[](Ctx& c, const std::string& s) {
       c.record.doorSys.timeCredits = c.Int32(s);
       // Tells a credit of zero from no credit at all: "0" sets the flag, an empty line does not.
       // A leading minus sign or blank also leaves it false. The empty test must come first, since
       // front() on an empty string is undefined.
       c.record.doorSys.timeCreditsGiven = !s.empty() && s.front() >= '0' && s.front() <= '9';
     },
     [](const Rec& r) { return NumberText(r.doorSys.timeCredits); }},
    /*43*/
    {[](Ctx& c, const std::string& s) { c.record.lastScanDate = s; },
     [](const Rec& r) { return r.lastScanDate; }},
    /*44*/
    {[](Ctx& c, const std::string& s) { SetLogonTime(c.record, s); },
     [](const Rec& r) { return r.logonTimeText; }},
    /*45*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.lastCallTime = s; },
     [](const Rec& r) { return r.doorSys.lastCallTime; }},
    /*46*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.filesPerDay = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.doorSys.filesPerDay); }},
    /*47*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.filesToday = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.doorSys.filesToday); }},
    /*48*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.kbUploadedTotal = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.doorSys.kbUploadedTotal); }},
    /*49*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.kbDownloadedTotal = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.doorSys.kbDownloadedTotal); }},
    /*50*/
    {[](Ctx& c, const std::string& s) { c.record.comment = s; },
     [](const Rec& r) { return r.comment; }},
    /*51*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.doorsOpened = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.doorSys.doorsOpened); }},
    /*52*/
    {[](Ctx& c, const std::string& s) { c.record.doorSys.messagesLeft = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.doorSys.messagesLeft); }},
});
// DecodeDoorSys and EncodeDoorSys rely on rule positions, so a missing or extra rule has to stop
// the build. It does not notice two rules in the wrong order.
static_assert(kLines.size() == kDoorSysLines);

}  // namespace

void DecodeDoorSys(std::string_view bytes, const ReadMoment& moment, SessionRecord& record) {
  record.dropFileLineEnd = std::string(LineEndOf(bytes));
  record.dropFileKind = DropFileKind::DoorSys;
  std::vector<std::string> lines = SplitLines(bytes, kDoorSysLines);
  LineReadContext context{record, moment, kDoorSysReadLocation};
  // Line 2 before line 1: the port test may replace the speed line 2 gives.
  kLines[1].read(context, lines[1]);
  kLines[0].read(context, lines[0]);
  ReadLines(std::span(kLines).subspan(2), std::span(lines).subspan(2), context);
  if (record.logonTimeText.empty()) SetLogonTime(record, moment.timeText);
}

std::string EncodeDoorSys(const SessionRecord& record) {
  std::size_t count = record.mainDirPath.empty()  ? 32
                      : record.genDirPath.empty() ? 33
                                                  : kDoorSysLines;
  return JoinLines(WriteLines(kLines, record, count), record.dropFileLineEnd);
}

void ReadDoorSys(SessionRecord& record, const DropFileContext& context) {
  // Set before the file is opened as well as in DecodeDoorSys, so the format is known even if the
  // read throws.
  record.dropFileKind = DropFileKind::DoorSys;
  // Held in a named string because DecodeDoorSys takes only a view of the bytes, which must
  // outlive the call.
  std::string bytes = ReadDropFile(record.dropFilePath, kDoorSysReadLocation);
  DecodeDoorSys(bytes, MomentFrom(context.clock), record);
}

// The record is const: writing changes the file and not the session. The text is complete before
// ReplaceFile starts, and the caller's beforeRename is handed on to it.
void WriteDoorSys(const SessionRecord& record, const DropFileContext& context) {
  ReplaceFile(record.dropFilePath, EncodeDoorSys(record), kDoorSysWriteLocation,
              context.beforeRename);
}

}  // namespace tempora
