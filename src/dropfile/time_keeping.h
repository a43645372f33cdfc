#pragma once
// The session's time bookkeeping in whole minutes, and the date and time
// texts the drop files exchange.
#include <string>
#include <string_view>

#include "dropfile/session_record.h"

namespace tempora {

class Clock;

// Recomputes minutesUsed and minutesLeft for the minute of the day `nowMinute`
// (hour * 60 + minute). Door time counts on across midnight; minutes used
// are taken modulo a day; minutesLeft never drops below 0 and is held to
// 16 bits at the top.
void RecomputeTime(SessionRecord& record, int nowMinute);

// Minute of the day of an "hh:mm" text: the number of its first two
// characters times 60 plus the number of its last two.
int LogonMinuteFromText(std::string_view hhmm);

// mm/dd/yy <-> mm-dd-yy: characters 1-2, the separator, characters 4-5, the
// separator, the last two characters (so a four-digit year keeps its last
// two digits). An empty text stays empty.
std::string SlashDateToDash(std::string_view date);
std::string DashDateToSlash(std::string_view date);

// The clock's reading as the readers use it.
struct ReadMoment {
  std::string timeText;  // "hh:mm"
  std::string dateText;  // "mm-dd-yy"
  int minuteOfDay() const { return LogonMinuteFromText(timeText); }
  friend bool operator==(const ReadMoment&, const ReadMoment&) = default;
};
ReadMoment MomentFrom(Clock& clock);

// Sets logonTimeText and logonMinute from an "hh:mm" text.
void SetLogonTime(SessionRecord& record, std::string_view hhmm);

}  // namespace tempora
