/*
 * Turns the screen over to a typed conversation, then hands it back to the prompt it interrupted.
 * SysopChat saves the prompt before clearing the screen, lets ChatLines read until a line equals
 * the ESC key, and lowers sysopTimeAdjust by the minutes between two clock readings. The local
 * display flag stays forced on until the status rows are redrawn, then gets its earlier value
 * back.
 */
#include "door/chat.h"

#include "door/door.h"
#include "door/interrupted_prompt.h"
#include "door/sysop_keys.h"
#include "machine/helpers.h"

namespace tempora {
namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kFirstChatRow = 3;

// The clock's "hh:mm" and the minute of the day it names, from one reading.
struct ClockMinute {
  std::string text;
  int minuteOfDay;
};

// Digits are taken from fixed positions: "09:05:30" gives "09:05" and 9 * 60 + 5 = 545.
ClockMinute ReadClockMinute(Door& door) {
  const std::string time = door.machine().clock.TimeText();  // hh:mm:ss
  const int hour = (time[0] - '0') * 10 + (time[1] - '0');
  const int minute = (time[3] - '0') * 10 + (time[4] - '0');
  return {time.substr(0, 5), hour * 60 + minute};
}

void ChatLines(Door& door) {
  std::string line = door.lastInput;
  for (;;) {
    // MoveTo changes only the tracked position, so the console's own cursor has to be set here.
    door.machine().console.SetCursor(door.display.CursorRow(), door.display.CursorCol());
    if (line == kEscKey) return;
    line = door.InputLine({.returnAtMax = true, .echoFore = 10});
  }
}

}  // namespace

int ChatMinutes(int startMinuteOfDay, int endMinuteOfDay) {
  int minutes = endMinuteOfDay - startMinuteOfDay;
  // From 23:55 to 00:05 the difference is 5 - 1435 = -1430; adding 1440 gives 10.
  if (minutes < 0) minutes += kMinutesPerDay;
  return minutes;
}

void SysopChat(Door& door) {
  Display& display = door.display;
  SessionRecord& record = door.record;

  // The chat is always shown locally.
  const Flag localDisplay = record.localDisplay;
  record.localDisplay = -1;
  const InterruptedPrompt prompt = InterruptedPrompt::Save(door);

  display.ClearScreen(0);
  const ClockMinute start = ReadClockMinute(door);
  display.PutText("Sysop CHAT active at " + start.text,
                  {.fore = 15, .back = 0, .row = 1, .col = 1, .lineEnd = 1});

  door.framework.chatActive = true;
  display.MoveTo(kFirstChatRow, 1);
  ChatLines(door);

  door.lastInput.clear();
  display.NewLines(2);
  const ClockMinute end = ReadClockMinute(door);
  display.PutText("Sysop CHAT ended at " + end.text, {.fore = 15,
                                                      .back = 0,
                                                      .row = display.CursorRow(),
                                                      .col = display.CursorCol(),
                                                      .lineEnd = 1});

  const int adjusted = record.sysopTimeAdjust - ChatMinutes(start.minuteOfDay, end.minuteOfDay);
  record.sysopTimeAdjust = SysopAdjusted(adjusted);
  // RefreshStatus draws the minutes as stored and nothing while the local display is off, so it
  // follows UpdateTime and precedes the flag's return.
  display.UpdateTime();
  display.RefreshStatus();

  door.framework.chatActive = false;
  record.localDisplay = localDisplay;
  if (localDisplay == 0) {
    Console& console = door.machine().console;
    console.SetAttribute(MakeAttribute(7, 0));
    console.SetWindow(1, kScreenRows);
    console.ClearWindow(MakeAttribute(7, 0));
  }
  prompt.Restore(door);
}

}  // namespace tempora
