// InputLine, the framework's line input, fed arbitrary caller bytes in a
// remote session of the in-process harness. Four bytes choose the field and
// the session: maximum length; return at the maximum, echo, the caller
// hanging up at the end instead of pressing Enter, and the start column;
// the start row; whether the bytes come with pauses between them, and the
// time of day the session starts (noon, or just before midnight). The rest
// is what the caller types: the bytes themselves, or with pauses pairs of
// a pause and a byte, so that the watchdogs (status clock, port refresh,
// inactivity limit, time left) and midnight come into play. InputLine is
// called again while typed bytes are left.
//
// Each answer holds only printable bytes and never more than the maximum;
// the tracked cursor stays in the text area; a session that Enter ends
// without pauses goes on; one that ends leaves the drop file written back.
// A door that spins instead of waiting trips the harness clock's limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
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
  return door.display.CursorRow() >= 1 && door.display.CursorRow() <= 23 &&
         door.display.CursorCol() >= 1 && door.display.CursorCol() <= 80;
}

// Half-second steps up to 100 s, then ten-second steps up to 550 s.
double Pause(std::uint8_t code) { return code < 200 ? code * 0.5 : 100.0 + (code - 200) * 10.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int maxLength = data[0] % 90;  // 0: no limit
  const bool returnAtMax = (data[1] & 1) != 0;
  const bool echo = ((data[1] >> 1) & 1) != 0;
  const bool hangUp = (data[1] >> 2) & 1;
  const int startCol = 1 + (data[1] >> 3) * 80 / 32;
  const int startRow = 1 + data[2] % 23;
  const bool paused = data[3] & 1;
  const bool nearMidnight = data[3] & 2;
  const std::string_view typed = tempora::fuzz::TextOf(data, size, 4);

  Session s("door.cfg");
  if (nearMidnight) s.clock.SetTime(23, 59, 30);
  s.WriteFile("door.cfg", tempora::test::ConfigText("DOOR.SYS"));
  s.WriteFile("DOOR.SYS", tempora::test::DoorSysText());
  Door& door = s.door();
  door.record.doorName = "Tempora";
  door.record.doorVersion = " V1.3";
  if (s.Run([](Door& d) { d.DoorStartup(); })) __builtin_trap();
  door.display.MoveTo(startRow, startCol);
  s.console.SetCursor(startRow, startCol);

  double last = s.clock.Time();
  if (paused) {
    for (std::size_t i = 0; i + 1 < typed.size(); i += 2) {
      last += Pause(static_cast<std::uint8_t>(typed[i]));
      s.line.TypeAt(last, typed.substr(i + 1, 1));
    }
  } else {
    s.line.Type(typed);
  }
  if (hangUp) {
    s.line.HangUpAt(last + 1);
  } else {
    s.line.TypeAt(last, "\r");
  }
  const std::string writtenBefore = *s.ReadFile("DOOR.SYS");
  const auto input = [&](Door& d) {
    d.InputLine({.maxLength = maxLength, .returnAtMax = returnAtMax, .echo = echo, .echoFore = 10});
  };
  while (!s.ended() && s.line.Pending() > 0) {
    if (s.Run(input)) break;
    if (!Printable(door.lastInput)) __builtin_trap();
    if (maxLength > 0 && door.lastInput.size() > static_cast<std::size_t>(maxLength))
      __builtin_trap();
    if (!CursorInTextArea(door)) __builtin_trap();
  }
  // The typed bytes have run out: the line goes quiet and then drops.
  if (hangUp && !s.ended() && !s.Run(input)) __builtin_trap();
  if (!hangUp && !paused && s.ended()) __builtin_trap();  // nothing should have ended it
  if (s.ended() && s.ReadFile("DOOR.SYS") == writtenBefore) __builtin_trap();
  const int row = s.console.CursorRow(), col = s.console.CursorCol();
  if (row < 1 || row > tempora::kScreenRows || col < 1 || col > tempora::kScreenCols)
    __builtin_trap();
  return 0;
}
