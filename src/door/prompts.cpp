// The two continue prompts on the bottom text row, and the redraw of a saved
// screen on both screens.
#include <algorithm>
#include <string>

#include "door/door.h"
#include "machine/helpers.h"

namespace tempora {
namespace {

constexpr int kPromptRow = kLastTextRow;
constexpr int kRedrawnCells = kPromptRow * kScreenCols;  // rows 1 to 23

// A continue prompt's two texts: the ANSI caller's, centred on the prompt
// row with its colour codes (the row cleared first or not), and the plain
// caller's, on a line of its own.
struct PromptTexts {
  std::string_view ansi;
  bool clearAnsiRow;
  std::string plain;
  int plainLineEnd;
};

// Shows the prompt and reads the answer; for an ANSI caller the prompt row
// is cleared again afterwards and the cursor put back where it was.
std::string AskOnPromptRow(Door& door, const PromptTexts& texts, const InputOptions& answer) {
  Display& display = door.display;
  const bool ansi = door.record.ansiActive == -1;
  const int row = display.CursorRow();
  const int col = display.CursorCol();
  if (ansi) {
    if (texts.clearAnsiRow) display.ClearToEol(kPromptRow, 1, 0);
    display.PutText(texts.ansi,
                    {.fore = 12, .back = 0, .row = kPromptRow, .col = 1, .centre = 1, .codes = 1});
  } else {
    if (display.CursorRow() < kPromptRow) display.NewLines(1);
    display.PutText(texts.plain, {.fore = 15, .back = 0, .lineEnd = texts.plainLineEnd});
  }
  door.framework.keepLineOpen = true;
  std::string typed = door.InputLine(answer);
  if (ansi) {
    display.ClearToEol(kPromptRow, 1, 0);
    display.MoveTo(row, col);
  }
  return typed;
}

}  // namespace

void Door::WaitForEnter() {
  if (display.CursorRow() == kPromptRow) display.NewLines(1);
  AskOnPromptRow(*this,
                 {.ansi = " Press <%}ENTER}> to Continue ",
                  .clearAnsiRow = true,
                  .plain = std::string(27, ' ') + " Press <ENTER> to Continue ",
                  .plainLineEnd = 0},
                 {.maxLength = 80, .echo = false});
}

bool Door::WaitForEnterOrExit() {
  if (display.CursorRow() == kPromptRow) {
    display.NewLines(1);
  } else {
    display.ClearToEol(kPromptRow, 1, 0);
  }
  const std::string typed =
      AskOnPromptRow(*this,
                     {.ansi = " Press (%}ENTER}) to Continue or (%}E}) to Exit ",
                      .clearAnsiRow = false,
                      .plain = std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
                      .plainLineEnd = 1},
                     {.maxLength = 1, .returnAtMax = true, .echo = false});
  return typed == "E" || typed == "e";
}

void Door::RedrawSavedScreen(const ScreenImage& image) {
  display.ClearScreen(0);

  struct RunColours {
    int fore = 0;
    int back = 0;
    int blink = 0;
    bool operator==(const RunColours&) const = default;
  };
  const auto coloursOf = [](std::uint8_t attribute) {
    RunColours colours;
    SplitAttribute(colours.fore, colours.back, attribute);
    if (colours.fore > 15) {
      colours.fore -= 16;
      colours.blink = 1;
    }
    return colours;
  };
  const auto put = [&](const std::string& text, const RunColours& colours, int lineEnd) {
    display.PutText(
        text,
        {.fore = colours.fore, .back = colours.back, .blink = colours.blink, .lineEnd = lineEnd});
  };

  RunColours run = coloursOf(image.cells[0].attr);
  run.blink = 0;
  std::string pending;
  for (int k = 1; k <= kRedrawnCells; ++k) {
    const Cell& cell = image.cells[static_cast<std::size_t>(k - 1)];
    const RunColours colours = coloursOf(cell.attr);
    if (colours == run) {
      pending += static_cast<char>(cell.ch);
    } else {
      put(pending, run, 0);
      put(std::string(1, static_cast<char>(cell.ch)), colours, 0);
      pending.clear();
      run = colours;
    }
    if (k % kScreenCols == 0) {
      put(pending, run, k / kScreenCols < kPromptRow ? 1 : 0);
      pending.clear();
    }
  }
  if (record.localDisplay == -1) {
    // The local copy above goes through the console device, where a row
    // written to its 80th column moves the cursor on at once and the row's
    // line end then scrolls the text window. The saved cells put the local
    // text rows back exactly; the sysop's rows stay as they are now.
    Console& console = machine_.console;
    Screen cells = console.Cells();
    std::copy_n(image.cells.begin(), kRedrawnCells, cells.cells.begin());
    console.SetCells(cells);
  }
}

}  // namespace tempora
