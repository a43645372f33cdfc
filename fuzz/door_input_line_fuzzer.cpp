// InputLine, the framework's line input, fed arbitrary caller bytes in a
// remote session of the in-process harness. The first three bytes choose the
// field (maximum length, return at the maximum, echo, the caller hanging up
// at the end instead of pressing Enter, the row and column it starts at);
// the rest is what the caller types. InputLine is called again while typed
// bytes are left. Each answer holds only printable bytes and never more than
// the maximum; the tracked cursor stays in the text area; a hang-up ends the
// session with the drop file written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness/session.h"

namespace {

using tempora::Door;
using tempora::test::Session;

bool Printable(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 32 || c > 127) return false;
  }
  return true;
}

bool CursorInTextArea(const Door& door) {
  return door.display.CursorRow >= 1 && door.display.CursorRow <= 23 &&
         door.display.CursorCol >= 1 && door.display.CursorCol <= 80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int maxLength = data[0] % 90;  // 0: no limit
  const int returnAtMax = data[1] & 1;
  const int echo = (data[1] >> 1) & 1;
  const bool hangUp = (data[1] >> 2) & 1;
  const int startCol = 1 + (data[1] >> 3) * 80 / 32;
  const int startRow = 1 + data[2] % 23;
  const std::string_view typed(reinterpret_cast<const char*>(data) + 3, size - 3);

  Session s("door.cfg");
  s.WriteFile("door.cfg", tempora::test::ConfigText("DOOR.SYS"));
  s.WriteFile("DOOR.SYS", tempora::test::DoorSysText());
  Door& door = s.door();
  door.record.doorName = "Tempora";
  door.record.doorVersion = " V1.3";
  if (s.Run([](Door& d) { d.DoorStartup(); })) __builtin_trap();
  door.display.CursorRow = startRow;
  door.display.CursorCol = startCol;
  s.console.SetCursor(startRow, startCol);

  s.line.Type(typed);
  if (hangUp) {
    s.line.HangUpAt(s.clock.Time() + 1);
  } else {
    s.line.Type("\r");
  }
  const std::string writtenBefore = *s.ReadFile("DOOR.SYS");
  while (!s.ended() && s.line.Pending() > 0) {
    const bool ended = s.Run([&](Door& d) {
      d.InputLine(maxLength, 10, 0, returnAtMax, "", 11, 0, 0, 0, echo);
    });
    if (ended) break;
    if (!Printable(door.LastInput)) __builtin_trap();
    if (maxLength > 0 && door.LastInput.size() > static_cast<std::size_t>(maxLength))
      __builtin_trap();
    if (!CursorInTextArea(door)) __builtin_trap();
  }
  if (hangUp) {
    // The typed bytes run out, the line goes quiet and then drops.
    if (s.line.Pending() == 0) {
      const bool ended = s.ended() || s.Run([&](Door& d) {
        d.InputLine(maxLength, 10, 0, returnAtMax, "", 11, 0, 0, 0, echo);
      });
      if (!ended) __builtin_trap();
    }
    if (s.ReadFile("DOOR.SYS") == writtenBefore) __builtin_trap();
  } else if (s.ended()) {
    __builtin_trap();  // Enter came last: nothing should have ended the session
  }
  const int row = s.console.CursorRow(), col = s.console.CursorCol();
  if (row < 1 || row > tempora::kScreenRows || col < 1 || col > tempora::kScreenCols)
    __builtin_trap();
  return 0;
}
