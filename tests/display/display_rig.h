#pragma once
// A Display over the test machine parts: a scripted caller's line (opened, so
// that sent bytes are captured), the emulated console with its text window on
// rows 1 to 23, and the manual clock. The session starts as a remote colour
// ANSI caller with the local display on.
#include <string>

#include "display/display.h"
#include "dropfile/session_record.h"
#include "harness/manual_clock.h"
#include "harness/scripted_line.h"
#include "machine/console.h"

#define ESC "\x1b"

namespace tempora::test {

enum class Caller { ColourAnsi, MonoAnsi, Plain, Local };

struct DisplayRig {
  ManualClock clock;
  ScriptedLine line{&clock};
  Console console;
  SessionRecord record;
  std::string lastInput;
  Display display{record, console, line, clock, lastInput};

  explicit DisplayRig(Caller caller = Caller::ColourAnsi) {
    line.OpenPort();
    console.SetWindow(1, 23);
    record.localDisplay = -1;
    SetCaller(caller);
  }

  void SetCaller(Caller caller) {
    record.localMode = caller == Caller::Local ? 1 : 0;
    record.ansiActive = caller == Caller::Plain ? 0 : -1;
    record.ansiAvailable = caller == Caller::ColourAnsi || caller == Caller::Local ? -1 : 0;
  }

  const Screen& screen() const { return console.Cells(); }
};

// Text with each piece placed at its column, as one screen row reads back
// from text_dump (without the line end).
inline std::string RowText(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row;
  for (const auto& [col, text] : pieces) {
    if (row.size() < static_cast<std::size_t>(col - 1)) row.resize(col - 1, ' ');
    row.replace(col - 1, text.size(), text);
  }
  return row;
}

struct AttrSpan {
  int from, to;
  std::uint8_t attr;
};

// One row of attr_dump() from spans of columns that share an attribute.
inline std::string AttrRow(std::initializer_list<AttrSpan> spans) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const AttrSpan& s : spans) {
    for (int col = s.from; col <= s.to; ++col) {
      if (!out.empty()) out += ' ';
      out += kHex[s.attr >> 4];
      out += kHex[s.attr & 15];
    }
  }
  return out + "\n";
}

}  // namespace tempora::test
