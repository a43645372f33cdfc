#include "dropfile/time_keeping.h"

#include <algorithm>
#include <utility>

#include "dropfile/number_text.h"
#include "dropfile/text_lines.h"
#include "machine/clock.h"

namespace tempora {

void RecomputeTime(SessionRecord& record, int nowMinute) {
  int now = nowMinute;
  if (now < record.doorStartMinute) now += 1440;
  int minutesInDoor = now - record.doorStartMinute;
  int used = now - record.logonMinute;
  if (used < 0) used += 1440;
  int left = int{record.minutesLeftAtEntry} - record.sysopTimeAdjust - minutesInDoor;
  // A BBS that hands out 32699 minutes plus a sysop who gives time would
  // overflow the field; the caller keeps the largest count instead.
  record.minutesUsed = static_cast<std::int16_t>(std::clamp(used, -32768, 32767));
  record.minutesLeft = static_cast<std::int16_t>(std::clamp(left, 0, 32767));
}

int LogonMinuteFromText(std::string_view hhmm) {
  // Two characters cannot overflow 16 bits, so the location never shows.
  return ParseInt16(Left(hhmm, 2), 0) * 60 + ParseInt16(Right(hhmm, 2), 0);
}

namespace {
std::string ResplitDate(std::string_view date, char separator) {
  if (date.empty()) return {};
  std::string out(Left(date, 2));
  out += separator;
  out += Mid(date, 3, 2);
  out += separator;
  out += Right(date, 2);
  return out;
}
}  // namespace

std::string SlashDateToDash(std::string_view date) { return ResplitDate(date, '-'); }
std::string DashDateToSlash(std::string_view date) { return ResplitDate(date, '/'); }

ReadMoment MomentFrom(Clock& clock) {
  std::string time = clock.TimeText();
  std::string date = clock.DateText();  // mm-dd-yyyy
  // The two texts are two readings: when midnight fell between them, the
  // date may be the new day's beside the old day's 23:59. A time that went
  // back on a second reading is a new day; both are taken again after it.
  if (std::string again = clock.TimeText(); again < time) {
    time = std::move(again);
    date = clock.DateText();
  }
  ReadMoment moment;
  moment.timeText = std::string(Left(time, 5));
  moment.dateText = std::string(Left(date, 6)) + std::string(Right(date, 2));
  return moment;
}

void SetLogonTime(SessionRecord& record, std::string_view hhmm) {
  record.logonTimeText = std::string(hhmm);
  record.logonMinute = static_cast<std::int16_t>(LogonMinuteFromText(hhmm));
}

}  // namespace tempora
