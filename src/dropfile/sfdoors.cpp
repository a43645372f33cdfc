/*
 * Reads and writes SFDOORS.DAT through one table that pairs, for each line, a function storing the
 * text in the session record with one producing it again. Reading first fills in values taken from
 * the clock or fixed, then runs the table over the split lines. Writing runs the other half of the
 * table over the record and joins the result with the line end found at reading. The record must
 * therefore have been filled by the reader, and hold the drop file's path before either file
 * function is called.
 */
#include "dropfile/sfdoors.h"

#include <array>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using Ctx = LineReadContext;
using Rec = SessionRecord;

// Case does not matter, but the whole line must match: nothing is trimmed here, so "TRUE " with a
// trailing blank counts as false unless the line was trimmed earlier.
bool IsTrue(const std::string& line) { return UpperAscii(line) == "TRUE"; }

// Line 15: seconds since midnight. The text is hours and minutes without
// leading zeros (3725 s gives "1:2"); the logon minute stays the clock's.
void ReadLogonSeconds(Ctx& c, const std::string& line) {
  std::int32_t seconds = c.Int32(line);
  c.record.sfdoors.logonSeconds = seconds;
  c.record.logonTimeText =
      std::to_string(seconds / 3600) + ":" + std::to_string(seconds % 3600 / 60);
}

constexpr auto kLines = std::to_array<LineRule>({
    /* 1*/ {[](Ctx& c, const std::string& s) { c.record.userRecordNumber = c.Int16(s); },
            [](const Rec& r) { return NumberText(r.userRecordNumber); }},
    /* 2*/
    {[](Ctx& c, const std::string& s) { c.record.userName = s; },
     [](const Rec& r) { return r.userName; }},
    /* 3*/
    {[](Ctx& c, const std::string& s) { c.record.password = s; },
     [](const Rec& r) { return r.password; }},
    /* 4*/
    {[](Ctx& c, const std::string& s) { c.record.firstName = s; },
     [](const Rec& r) { return r.firstName; }},
    /* 5*/
    {[](Ctx& c, const std::string& s) {
       // A speed that reads as zero becomes "LOCAL" and is written back as "0"; another speed
       // keeps its exact text, so "38400" returns unchanged.
       c.record.connectSpeed = ParseNumber(s) != 0.0 ? s : std::string("LOCAL");
     },
     [](const Rec& r) { return r.connectSpeed == "LOCAL" ? std::string("0") : r.connectSpeed; }},
    /* 6*/
    {[](Ctx& c, const std::string& s) { c.record.comPort = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.comPort); }},
    /* 7*/
    {[](Ctx& c, const std::string& s) { c.record.minutesLeftAtEntry = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.minutesLeft); }},
    /* 8*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line8 = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.sfdoors.line8); }},
    /* 9*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line9 = s; },
     [](const Rec& r) { return r.sfdoors.line9; }},
    /*10*/
    {[](Ctx& c, const std::string& s) {
       // The original text is stored for the write-back, so the door's later changes to the ANSI
       // flags do not reach the file.
       c.record.sfdoors.ansiLine = s;
       // Both flags are only ever switched on here; a line other than TRUE leaves them as they
       // were in the record.
       if (IsTrue(s)) c.record.ansiActive = c.record.ansiAvailable = kTrue;
     },
     [](const Rec& r) { return r.sfdoors.ansiLine; }},
    /*11*/
    {[](Ctx& c, const std::string& s) { c.record.securityLevel = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.securityLevel); }},
    /*12*/
    {[](Ctx& c, const std::string& s) { c.record.uploads = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.uploads); }},
    /*13*/
    {[](Ctx& c, const std::string& s) { c.record.downloads = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.downloads); }},
    /*14*/
    {[](Ctx& c, const std::string& s) { c.record.minutesAllowed = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.minutesAllowed); }},
    /*15*/ {ReadLogonSeconds, [](const Rec& r) { return NumberText(r.sfdoors.logonSeconds); }},
    /*16*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line16 = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.sfdoors.line16); }},
    /*17*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line17 = s; },
     [](const Rec& r) { return r.sfdoors.line17; }},
    /*18*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line18 = s; },
     [](const Rec& r) { return r.sfdoors.line18; }},
    /*19*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line19 = s; },
     [](const Rec& r) { return r.sfdoors.line19; }},
    /*20*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line20 = s; },
     [](const Rec& r) { return r.sfdoors.line20; }},
    /*21*/
    {[](Ctx& c, const std::string& s) { c.record.errorCorrected = AsFlag(IsTrue(s)); },
     [](const Rec& r) { return std::string(r.errorCorrected != 0 ? "TRUE" : "FALSE"); }},
    /*22*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line22 = s; },
     [](const Rec& r) { return r.sfdoors.line22; }},
    /*23*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line23 = s; },
     [](const Rec& r) { return r.sfdoors.line23; }},
    /*24*/
    {[](Ctx& c, const std::string& s) { c.record.nodeNumber = c.Int16(s); },
     [](const Rec& r) { return NumberText(r.nodeNumber); }},
    /*25*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line25 = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.sfdoors.line25); }},
    /*26*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.filesToday = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.sfdoors.filesToday); }},
    /*27*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.kbDailyLimit = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.sfdoors.kbDailyLimit); }},
    /*28*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.kbDownloadedToday = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.sfdoors.kbDownloadedToday); }},
    /*29*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.kbUploadedTotal = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.sfdoors.kbUploadedTotal); }},
    /*30*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.kbDownloadedTotal = c.Int32(s); },
     [](const Rec& r) { return NumberText(r.sfdoors.kbDownloadedTotal); }},
    /*31*/
    {[](Ctx& c, const std::string& s) { c.record.homePhone = s; },
     [](const Rec& r) { return r.homePhone; }},
    /*32*/
    {[](Ctx& c, const std::string& s) { c.record.city = s; }, [](const Rec& r) { return r.city; }},
    /*33*/
    {[](Ctx& c, const std::string& s) { c.record.sfdoors.line33 = s; },
     [](const Rec& r) { return r.sfdoors.line33; }},
});
// Stops the build when an entry is added or lost, which would shift the later lines; two swapped
// entries would still pass.
static_assert(kLines.size() == kSfdoorsLines);

}  // namespace

void DecodeSfdoorsDat(std::string_view bytes, const ReadMoment& moment, SessionRecord& record) {
  record.dropFileLineEnd = std::string(LineEndOf(bytes));
  record.dropFileKind = DropFileKind::SfdoorsDat;
  record.localDisplay = kTrue;
  record.lastCallDate = moment.dateText;
  SetLogonTime(record, moment.timeText);
  // No line of the table supplies this count, the last call date or the local display flag, so
  // they are set here.
  record.timesOn = 1;
  std::vector<std::string> lines = SplitLines(bytes, kSfdoorsLines);
  LineReadContext context{record, moment, kSfdoorsReadLocation};
  ReadLines(kLines, lines, context);
}

std::string EncodeSfdoorsDat(const SessionRecord& record) {
  return JoinLines(WriteLines(kLines, record, record.sfdoors.line33.empty() ? 32 : 33),
                   record.dropFileLineEnd);
}

void ReadSfdoorsDat(SessionRecord& record, const DropFileContext& context) {
  ReadMoment moment = MomentFrom(context.clock);
  // Set before the file is read, so the record already names its kind if ReadDropFile throws; the
  // decoder, which sets the other fields, has not started then.
  record.dropFileKind = DropFileKind::SfdoorsDat;
  DecodeSfdoorsDat(ReadDropFile(record.dropFilePath, kSfdoorsReadLocation), moment, record);
}

void WriteSfdoorsDat(const SessionRecord& record, const DropFileContext& context) {
  // The whole text is built from the record before ReplaceFile is entered, so an exception while
  // encoding leaves the existing file as it was.
  ReplaceFile(record.dropFilePath, EncodeSfdoorsDat(record), kSfdoorsWriteLocation,
              context.beforeRename);
}

}  // namespace tempora
