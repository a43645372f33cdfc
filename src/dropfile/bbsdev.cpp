/*
 * Turns the 19 lines of a BBSDEV.DRP into a SessionRecord. ReadBbsdevDrp settles the path, reads
 * the bytes and takes the current moment from the clock. DecodeBbsdevDrp then splits the bytes
 * into lines and runs them through the kLines table, one rule for each line. Values that depend on
 * a stored line, such as the minutes left, are worked out after the table has run, and fields the
 * format lacks get fixed values there.
 */
#include "dropfile/bbsdev.h"

#include <array>
#include <charconv>
#include <ctime>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_rules.h"
#include "dropfile/text_lines.h"
#include "machine/cp437.h"

namespace tempora {
namespace {

using Ctx = LineReadContext;
using Rec = SessionRecord;

constexpr std::int64_t kMaxMinutes = 32767;

// Fills the write half of each rule in kLines, because a LineRule pairs a reader with a writer.
std::string NotWritten(const Rec&) { return {}; }

// A number held to 16 bits instead of failing: the format allows terminal
// sizes up to 65535.
std::int16_t Held16(std::string_view text) {
  // Stays 0 when the text does not start with a number, as with an empty line. Trailing text is
  // ignored, so "80x" gives 80.
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars leaves the value untouched when it overflows, so the sign alone decides which limit
  // applies.
  if (error == std::errc::result_out_of_range) value = text.starts_with('-') ? -32768 : 32767;
  // Without this the cast below would wrap: 65535 would become -1 instead of 32767.
  if (value > 32767) value = 32767;
  if (value < -32768) value = -32768;
  (void)stop;
  return static_cast<std::int16_t>(value);
}

// A rule's position is its line number, so moving one shifts the fields after it.
constexpr std::array<LineRule, kBbsdevLines> kLines = {{
    /* 1*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.version = s; }, NotWritten},
    /* 2*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.commType = s; }, NotWritten},
    /* 3*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.commParams = s; }, NotWritten},
    /* 4*/
    {[](Ctx& c, const std::string& s) {
       // The only name the file gives: the caller's account is kept by it.
       c.record.alias = Utf8ToCp437(s);
       c.record.userName = c.record.alias;
     },
     NotWritten},
    /* 5*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.userKey = s; }, NotWritten},
    /* 6*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.width = Held16(s); }, NotWritten},
    /* 7*/ {[](Ctx& c, const std::string& s) { c.record.pageLength = Held16(s); }, NotWritten},
    /* 8*/
    {[](Ctx& c, const std::string& s) {
       c.record.graphicsText = s;
       // Only an exact "Y" turns colour on; an empty line or "y" turns both flags off.
       c.record.ansiAvailable = c.record.ansiActive = AsFlag(s == "Y");
     },
     NotWritten},
    /* 9*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.ripText = s; }, NotWritten},
    /*10*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.ctermVersion = s; }, NotWritten},
    /*11*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.logoffTime = s; }, NotWritten},
    /*12*/ {[](Ctx& c, const std::string& s) { c.record.characterSet = s; }, NotWritten},
    /*13*/ {[](Ctx& c, const std::string& s) { c.record.bbsdev.language = s; }, NotWritten},
    /*14*/
    {[](Ctx& c, const std::string& s) { c.record.bbsdev.software = Utf8ToCp437(s); }, NotWritten},
    /*15*/
    {[](Ctx& c, const std::string& s) { c.record.bbsdev.bbsName = Utf8ToCp437(s); }, NotWritten},
    /*16*/
    {[](Ctx& c, const std::string& s) { c.record.bbsdev.sysopName = Utf8ToCp437(s); }, NotWritten},
    /*17*/
    {[](Ctx& c, const std::string& s) {
       c.record.bbsdev.level = s;
       // The two words set the sysop flag and leave securityLevel as it was. The match is
       // case-sensitive, so other text goes to the number conversion.
       if (s == "sysop" || s == "cosysop") {
         c.record.isSysop = kTrue;
       } else {
         c.record.securityLevel = c.Int32(s);
       }
     },
     NotWritten},
    /*18*/ {[](Ctx& c, const std::string& s) { c.record.nodeNumber = c.Int16(s); }, NotWritten},
    /*19*/
    {[](Ctx& c, const std::string& s) { c.record.localDisplay = AsFlag(s == "Y"); }, NotWritten},
}};

// The digits of text[from, from + count) as a number, or -1.
int Digits(std::string_view text, std::size_t from, std::size_t count) {
  // The range must lie inside the text, since nothing here checks it. A sign or a blank counts as
  // no digit and gives -1.
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Seconds since 1970 of the local time the clock's texts name.
std::int64_t LocalEpoch(Clock& clock) {
  const std::string date = clock.DateText();  // mm-dd-yyyy
  const std::string time = clock.TimeText();  // hh:mm:ss
  std::tm tm{};
  // tm counts months from 0 and years from 1900, so 07-04-2024 becomes month 6 and year 124.
  tm.tm_mon = Digits(date, 0, 2) - 1;
  tm.tm_mday = Digits(date, 3, 2);
  tm.tm_year = Digits(date, 6, 4) - 1900;
  tm.tm_hour = Digits(time, 0, 2);
  tm.tm_min = Digits(time, 3, 2);
  tm.tm_sec = Digits(time, 6, 2);
  // Lets mktime decide whether daylight saving applies on that date; 0 would put summer times an
  // hour off.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace

std::optional<std::int16_t> MinutesUntilLogoff(std::string_view logoff, std::int64_t nowEpoch) {
  // YYYY-MM-DDTHH:MM:SSZ, always in UTC.
  if (logoff.size() != 20 || logoff[4] != '-' || logoff[7] != '-' || logoff[10] != 'T' ||
      logoff[13] != ':' || logoff[16] != ':' || logoff[19] != 'Z')
    return std::nullopt;
  std::tm tm{};
  const int fields[] = {tm.tm_year = Digits(logoff, 0, 4), tm.tm_mon = Digits(logoff, 5, 2),
                        tm.tm_mday = Digits(logoff, 8, 2), tm.tm_hour = Digits(logoff, 11, 2),
                        tm.tm_min = Digits(logoff, 14, 2), tm.tm_sec = Digits(logoff, 17, 2)};
  // The range test below has lower bounds for month and day only, so a -1 in the hour, minute or
  // second has to be caught here.
  for (int field : fields) {
    if (field < 0) return std::nullopt;
  }
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
      tm.tm_min > 59 || tm.tm_sec > 60)
    return std::nullopt;
  // Shifted only after the range test, which works on calendar values.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // timegm reads the fields as UTC; mktime would add the host's zone offset to the result.
  const std::int64_t logoffEpoch = static_cast<std::int64_t>(::timegm(&tm));
  // Whole minutes still to go: a caller with 59 seconds left has none.
  std::int64_t seconds = logoffEpoch - nowEpoch;
  if (seconds < 0) seconds = 0;
  const std::int64_t minutes = seconds / 60;
  // Held before the cast, as 40000 minutes would otherwise turn into -25536.
  return static_cast<std::int16_t>(minutes > kMaxMinutes ? kMaxMinutes : minutes);
}

void DecodeBbsdevDrp(std::string_view bytes, const ReadMoment& moment, std::int64_t nowEpoch,
                     SessionRecord& record) {
  record.dropFileKind = DropFileKind::BbsdevDrp;
  std::vector<std::string> lines = SplitLines(bytes, kBbsdevLines);
  LineReadContext context{record, moment, kBbsdevReadLocation};
  // Must run before the lines below, which use the logoff time and the comm type it stores.
  ReadLines(kLines, lines, context);
  // An empty or unreadable line 11 sets no limit for this call.
  record.minutesLeftAtEntry =
      MinutesUntilLogoff(record.bbsdev.logoffTime, nowEpoch).value_or(kBbsdevUnlimitedMinutes);
  if (record.bbsdev.commType == "local") record.localMode = kTrue;
  record.comPort = 0;
  SetLogonTime(record, moment.timeText);
  // No rule supplies a call count or a last call date, so both are set to the same values for each
  // caller.
  record.timesOn = 1;
  record.lastCallDate = "01-01-80";
}

void ReadBbsdevDrp(SessionRecord& record, const DropFileContext& context) {
  record.dropFileKind = DropFileKind::BbsdevDrp;
  // With no lookup function, or an empty result from it, the path already in the record is kept.
  if (context.getenv) {
    if (std::string named = context.getenv(kBbsdevVariable); !named.empty())
      record.dropFilePath = named;
  }
  const std::string bytes = ReadDropFile(record.dropFilePath, kBbsdevReadLocation);
  DecodeBbsdevDrp(bytes, MomentFrom(context.clock), LocalEpoch(context.clock), record);
}

}  // namespace tempora
