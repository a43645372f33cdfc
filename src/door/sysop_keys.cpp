#include "door/sysop_keys.h"

#include <limits>

#include "door/chat.h"
#include "door/door.h"
#include "door/shell.h"
#include "dropfile/drop_file.h"
#include "machine/fault.h"
#include "machine/helpers.h"
#include "machine/keyboard.h"

namespace tempora {
namespace {

constexpr std::int16_t Extended(unsigned char scan) {
  return static_cast<std::int16_t>(scan * 256);
}

// The toggles read -1 as on; any other value counts as off.
void Toggle(Flag& flag) { flag = flag == -1 ? 0 : -1; }

void AdjustTime(Door& door, int minutes) {
  door.record.sysopTimeAdjust = SysopAdjusted(door.record.sysopTimeAdjust + minutes);
  door.display.UpdateTime();
  door.display.RefreshStatus();
}

void AdjustLevel(Door& door, int step) {
  const std::int64_t level = static_cast<std::int64_t>(door.record.securityLevel) + step;
  if (level < std::numeric_limits<std::int32_t>::min() ||
      level > std::numeric_limits<std::int32_t>::max()) {
    throw Fault(err::Overflow, 0);
  }
  door.record.securityLevel = static_cast<std::int32_t>(level);
  door.display.UpdateTime();
  door.display.RefreshStatus();
}

// A flipped toggle shows at once in the help line.
void ToggleShown(Door& door, Flag& flag) {
  Toggle(flag);
  door.display.helpShown = 0;
  door.display.ToggleHelp();
}

// The PCBoard sysop flag: `letter`, or blank when it already was `letter`.
// Other drop files have no such field, but the status line is redrawn alike.
void PcboardFlag(Door& door, const char* letter) {
  SessionRecord& record = door.record;
  if (HasSysopFlag(record.dropFileKind)) {
    record.pcbSysopFlag = record.pcbSysopFlag == letter ? " " : letter;
  }
  if (record.localDisplay == -1) {
    door.display.UpdateTime();
    door.display.RefreshStatus();
  }
}

struct SysopKey {
  std::int16_t code;
  void (*act)(Door&);
};

// ESC, which ends a chat, never gets here during one: InputLine ends the
// chat's line itself. Outside a chat it has no row.
constexpr SysopKey kSysopKeys[] = {
    {Extended(key::Up), [](Door& d) { AdjustTime(d, -5); }},  // the caller gains 5 minutes
    {Extended(key::Down), [](Door& d) { AdjustTime(d, 5); }},
    {Extended(key::Right), [](Door& d) { AdjustLevel(d, 1); }},
    {Extended(key::Left), [](Door& d) { AdjustLevel(d, -1); }},
    {Extended(key::Home), [](Door& d) { d.display.ToggleHelp(); }},
    {Extended(key::F3), [](Door& d) { ToggleShown(d, d.record.printerOn); }},
    {Extended(key::F4), [](Door& d) { ToggleShown(d, d.record.pageBell); }},
    {Extended(key::F5), [](Door& d) { SysopShell(d); }},
    {Extended(key::F7), [](Door& d) { ToggleShown(d, d.record.callerAlarm); }},
    {Extended(key::F8), [](Door& d) { d.EndSession('Y'); }},
    {Extended(key::F9), [](Door& d) { ToggleLocalDisplay(d); }},
    {Extended(key::F10),
     [](Door& d) {
       if (!d.framework.chatActive) SysopChat(d);
     }},
    {Extended(key::AltX), [](Door& d) { PcboardFlag(d, "X"); }},
    {Extended(key::AltN), [](Door& d) { PcboardFlag(d, "N"); }},
};

}  // namespace

std::int16_t SysopAdjusted(int value) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    throw Fault(err::Overflow, 0);
  }
  return static_cast<std::int16_t>(value);
}

void ApplySysopKey(Door& door, std::int16_t keyCode) {
  for (const SysopKey& row : kSysopKeys) {
    if (row.code == keyCode) {
      row.act(door);
      return;
    }
  }
}

void ToggleLocalDisplay(Door& door) {
  Console& console = door.machine().console;
  const std::uint8_t grey = MakeAttribute(7, 0);
  if (door.record.localDisplay == -1) {
    door.record.localDisplay = 0;
    console.SetWindow(1, kScreenRows);
    console.SetAttribute(grey);
    console.SetCursor(1, 1);
    console.ShowCursor(false);
    console.ClearWindow(grey);
    return;
  }
  door.record.localDisplay = -1;
  const Console::Batch batch(console);
  console.SetWindow(1, kScreenRows);
  console.SetCursor(24, 1);
  console.ShowCursor(true);
  const std::uint8_t bar = MakeAttribute(0, 7);
  console.PutRun(24, 1, std::string(kScreenCols, ' '), bar);
  console.PutRun(25, 1, std::string(kScreenCols, ' '), bar);
  console.SetAttribute(grey);
  console.SetWindow(1, 23);
  console.SetCursor(1, 1);
  console.ShowCursor(true);
  // The text rows stay blank until the door writes to them again.
  door.display.UpdateTime();
  door.display.RefreshStatus();
}

}  // namespace tempora
