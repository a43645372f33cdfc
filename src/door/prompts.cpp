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

}  // namespace

void Door::WaitForEnter() {
  if (display.CursorRow == kPromptRow) display.NewLines(1);
  const bool ansi = record.ansiActive == -1;
  int row = 0;
  int col = 0;
  if (ansi) {
    row = display.CursorRow;
    col = display.CursorCol;
    display.ClearToEol(kPromptRow, 1, 0);
    display.PutText(" Press <%}ENTER}> to Continue ",
                    {.fore = 12, .back = 0, .row = kPromptRow, .col = 1, .centre = 1, .codes = 1});
  } else {
    if (display.CursorRow < kPromptRow) display.NewLines(1);
    display.PutText(std::string(27, ' ') + " Press <ENTER> to Continue ", {.fore = 15, .back = 0});
  }
  KeepLineOpen = 1;
  InputLine({.maxLength = 80, .echo = false});
  if (ansi) {
    display.ClearToEol(kPromptRow, 1, 0);
    display.CursorRow = row;
    display.CursorCol = col;
  }
}

bool Door::WaitForEnterOrExit() {
  if (display.CursorRow == kPromptRow) {
    display.NewLines(1);
  } else {
    display.ClearToEol(kPromptRow, 1, 0);
  }
  const bool ansi = record.ansiActive == -1;
  int row = 0;
  int col = 0;
  if (ansi) {
    row = display.CursorRow;
    col = display.CursorCol;
    display.PutText(" Press (%}ENTER}) to Continue or (%}E}) to Exit ",
                    {.fore = 12, .back = 0, .row = kPromptRow, .col = 1, .centre = 1, .codes = 1});
  } else {
    if (display.CursorRow < kPromptRow) display.NewLines(1);
    display.PutText(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
                    {.fore = 15, .back = 0, .lineEnd = 1});
  }
  KeepLineOpen = 1;
  const std::string typed = InputLine({.maxLength = 1, .returnAtMax = true, .echo = false});
  if (ansi) {
    display.ClearToEol(kPromptRow, 1, 0);
    display.CursorRow = row;
    display.CursorCol = col;
  }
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
