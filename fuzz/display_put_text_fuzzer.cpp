// PutText, the one way text reaches the caller and the console, on arbitrary
// text and options. The first three bytes choose the options and the
// session (ANSI or plain, colour or monochrome, local display on or off);
// the rest is the text. The colour codes come out whole: in a text without
// escapes and without the "*" and "%" prefixes (a prefix whose marker has no
// partner is taken out of the plain form only), the colour form is the plain
// form plus SGR sequences. The tracked cursor stays in the text area, the
// console's cursor on the screen.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/colour_codes.h"
#include "display/display.h"
#include "fuzz_input.h"
#include "harness/manual_clock.h"
#include "harness/scripted_line.h"
#include "machine/console.h"

namespace {

// `styled` with every ESC [ digits-and-semicolons m taken out.
std::string WithoutSgr(std::string_view styled) {
  std::string out;
  for (std::size_t i = 0; i < styled.size(); ++i) {
    if (styled[i] == '\x1b' && i + 1 < styled.size() && styled[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < styled.size() &&
             (std::isdigit(static_cast<unsigned char>(styled[j])) || styled[j] == ';'))
        ++j;
      if (j < styled.size() && styled[j] == 'm') {
        i = j;
        continue;
      }
    }
    out += styled[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view text = tempora::fuzz::TextOf(data, size, 3);
  tempora::TextStyle style;
  style.fore = data[0] % 32;
  style.back = (data[0] >> 5) % 8;
  style.blink = data[1] & 1;
  style.beep = (data[1] >> 1) & 1;
  style.lineEnd = (data[1] >> 2) & 1;
  style.centre = (data[1] >> 3) & 1;
  style.caseMode = static_cast<int>((data[1] >> 4) % 3) - 1;
  style.codes = (data[1] >> 6) & 1;
  style.row = data[2] % 26;  // 0: where the cursor is; 24 and 25 are past the text area
  style.col = (data[2] * 7) % 83;
  const bool literal = (data[1] >> 7) & 1;

  tempora::SessionRecord record;
  record.localMode = 0;
  record.localDisplay = data[2] & 0x80 ? 0 : -1;
  record.ansiActive = data[0] & 1 ? -1 : 0;
  record.ansiAvailable = data[0] & 2 ? -1 : 0;

  const tempora::CodedText coded = tempora::ApplyColourCodes(text, {.fore = style.fore,
                                                                    .back = style.back,
                                                                    .blink = style.blink != 0,
                                                                    .codes = style.codes != 0,
                                                                    .literal = literal,
                                                                    .monochrome = false});
  if (style.codes == 0 && coded.plain != text) __builtin_trap();
  if (coded.plain.size() > text.size()) __builtin_trap();
  if (!literal && text.find_first_of("\x1b*%") == std::string_view::npos &&
      WithoutSgr(coded.styled) != coded.plain)
    __builtin_trap();

  tempora::test::ManualClock clock;
  tempora::test::ScriptedLine line(&clock);
  line.OpenPort();
  tempora::Console console;
  console.SetWindow(1, 23);
  const std::string lastInput;
  tempora::Display display(record, console, line, clock, lastInput);
  display.literalNext = literal ? 1 : 0;
  display.PutText(text, style);
  if (display.CursorRow() < 1 || display.CursorRow() > 23 || display.CursorCol() < 1 ||
      display.CursorCol() > 80)
    __builtin_trap();
  if (console.CursorRow() < 1 || console.CursorRow() > tempora::kScreenRows ||
      console.CursorCol() < 1 || console.CursorCol() > tempora::kScreenCols)
    __builtin_trap();
  return 0;
}
