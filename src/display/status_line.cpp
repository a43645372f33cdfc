// The sysop's rows 24 and 25 of the local screen: the status line and the
// help line that replaces it. Drawn cell by cell, never through PutText and
// never sent to the caller.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "display/display.h"
#include "display/number_text.h"
#include "display/steps.h"
#include "dropfile/drop_file.h"
#include "dropfile/time_keeping.h"
#include "machine/helpers.h"

namespace tempora {
namespace {

constexpr int kStatusRow = 24;
constexpr int kLastRow = 25;
constexpr std::uint8_t kRowAttr = 0x70;        // black on white
constexpr std::uint8_t kNodeAttr = 0x4E;       // yellow on red
constexpr std::uint8_t kSysopFlagAttr = 0xF0;  // blinking black on white
constexpr std::uint8_t kDefaultAttribute = 0x0F;

// The PC character set's arrow glyphs, standing for the sysop's cursor keys.
constexpr char kUp = 24, kDown = 25, kRight = 26, kLeft = 27;

// Writes runs of cells on the two sysop rows the way the BIOS cursor would:
// a text that reaches past column 80 goes on at the start of the next row;
// nothing is written past the last cell of row 25 (the screen never scrolls
// under the status line), and a text placed beyond column 80 is left out.
class RowWriter {
 public:
  explicit RowWriter(Console& console) : console_(console) {}

  RowWriter& At(int row, int col) {
    row_ = row;
    col_ = col;
    off_ = col < 1 || col > kLastCol;
    return *this;
  }
  RowWriter& Colour(std::uint8_t attr) {
    attr_ = attr;
    return *this;
  }
  RowWriter& Text(std::string_view text) {
    if (off_) return *this;
    // One run of cells per row the text reaches.
    while (!text.empty()) {
      if (col_ > kLastCol) {
        ++row_;
        col_ = 1;
      }
      if (row_ < 1 || row_ > kLastRow) return *this;
      const std::size_t room = static_cast<std::size_t>(kLastCol - col_ + 1);
      const std::string_view run = text.substr(0, room);
      console_.PutRun(row_, col_, run, attr_);
      col_ += static_cast<int>(run.size());
      text.remove_prefix(run.size());
    }
    return *this;
  }
  int row() const { return row_; }
  int col() const { return col_; }

 private:
  Console& console_;
  int row_ = kStatusRow;
  int col_ = 1;
  bool off_ = false;
  std::uint8_t attr_ = kRowAttr;
};

void BlankSysopRows(Console& console) {
  const std::string blanks(kLastCol, ' ');
  console.PutRun(kStatusRow, 1, blanks, kRowAttr);
  console.PutRun(kLastRow, 1, blanks, kRowAttr);
}

void NodeField(RowWriter& w, int node) {
  std::string field = std::to_string(node);
  if (node < 10) field += ' ';
  w.At(kStatusRow, 1).Colour(kNodeAttr).Text(field).Colour(kRowAttr);
}

// Minutes take four digit positions from column 70 once they pass 999,
// otherwise three from column 71, so that they always end in column 73.
void Minutes(RowWriter& w, int row, int minutes) {
  if (minutes > 999) {
    w.At(row, 70).Text(MaskedNumber(minutes, "####"));
  } else {
    w.At(row, 71).Text(MaskedNumber(minutes, "###"));
  }
}

std::string TimesOnText(int timesOn) {
  if (timesOn > 9999) return MaskedNumber(timesOn, "##,###");
  if (timesOn > 999) return MaskedNumber(timesOn, "#,###");
  if (timesOn > 99) return MaskedNumber(timesOn, "###");
  if (timesOn > 9) return MaskedNumber(timesOn, "##");
  return NumText(timesOn) + " ";
}

std::string_view YesNo(Flag f) { return f == -1 ? "Y" : "N"; }

// The help row's sysop keys: a lead, then each arrow with what it does.
struct HelpKeyRow {
  std::string_view lead;
  std::string_view afterArrow[4];  // after up, down, right and left
};

constexpr HelpKeyRow kPcboardHelpKeys{"ALT-N = NEXT   ALT-X = DOS    ",
                                      {" = Time+   ", " = Time-   ", " = Level+   ", " = Level-"}};
constexpr HelpKeyRow kOtherHelpKeys{
    " ", {" = Add Time     ", " = Subtract Time     ", " = Add Level     ", " = Subtract Level "}};

std::string HelpKeys(bool pcboard) {
  const HelpKeyRow& row = pcboard ? kPcboardHelpKeys : kOtherHelpKeys;
  constexpr char kArrows[] = {kUp, kDown, kRight, kLeft};
  std::string text(row.lead);
  for (std::size_t i = 0; i < std::size(kArrows); ++i) {
    text += kArrows[i];
    text += row.afterArrow[i];
  }
  return text;
}

constexpr std::string_view kHelpFunctionKeys =
    "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat";

}  // namespace

void Display::UpdateTime() {
  const int step = 2070;
  RunSteps(step, [&] {
    const int now = static_cast<int>(clock_.Now()) / 60;
    RecomputeTime(record_, now);
  });
}

void Display::RefreshStatus() {
  int step = 2075;
  RunSteps(step, [&] {
    if (!LocalShown()) return;
    // The two rows reach the sysop's terminal as one screen update.
    const Console::Batch batch(console_);

    step = 2080;
    console_.ShowCursor(false);
    console_.SetWindow(1, kLastRow);
    helpShown = 0;

    step = 2085;
    BlankSysopRows(console_);

    step = 2090;
    RowWriter w(console_);
    NodeField(w, record_.nodeNumber);
    std::string line = "(" + record_.connectSpeed;
    // "E" marks an error-corrected connection, which a local one never is;
    // a remote session whose drop file names no port shows "(LOCAL)".
    if (record_.localMode == 0 && record_.errorCorrected != 0 && record_.connectSpeed != "LOCAL")
      line += 'E';
    line += ") ";
    line += record_.userName;
    w.Text(line);

    step = 2095;
    const std::string title = record_.doorName + record_.doorVersion;
    const int diff = 79 - static_cast<int>(title.size());
    const int centre = diff >= 0 ? diff / 2 : (diff - 1) / 2;
    w.At(w.row(), w.col() > centre ? w.col() + 2 : centre).Text(title);

    step = 2100;
    Minutes(w, kStatusRow, record_.minutesUsed);
    if (HasSysopFlag(record_.dropFileKind))
      w.At(kStatusRow, 74).Colour(kSysopFlagAttr).Text(record_.pcbSysopFlag).Colour(kRowAttr);
    w.At(kStatusRow, 75).Text(record_.logonTimeText);

    step = 2105;
    w.At(kLastRow, 1).Text(record_.ansiActive == -1 ? "G" : "A");
    w.At(kLastRow, 3).Text("(" + record_.lastCallDate + ")  ");
    // The number between "Sec(" and ")=" is a value that nothing ever set.
    w.At(kLastRow, 15).Text("Sec(0)=" + std::to_string(record_.securityLevel));
    w.At(kLastRow, 27).Text("Times On=" + TimesOnText(record_.timesOn));
    w.Text("  Up:Dn=" + std::to_string(record_.uploads) + ":" + std::to_string(record_.downloads));
    w.At(kLastRow, 60).Text("HOME=Help");
    Minutes(w, kLastRow, record_.minutesLeft);
    w.At(kLastRow, 75).Text(clock_.TimeText().substr(0, 5));

    step = 2110;
    console_.SetWindow(1, kLastTextRow);
    console_.SetAttribute(kDefaultAttribute);
    console_.SetCursor(cursorRow_, cursorCol_);
    console_.ShowCursor(true);
  });
}

void Display::DrawHelp() {
  const Console::Batch batch(console_);
  console_.SetWindow(1, kLastRow);
  console_.ShowCursor(false);
  BlankSysopRows(console_);

  RowWriter w(console_);
  NodeField(w, record_.nodeNumber);
  w.Text(HelpKeys(HasSysopFlag(record_.dropFileKind)));
  w.At(kLastRow, 1).Text(kHelpFunctionKeys);
  w.At(kLastRow, 12).Text(YesNo(record_.printerOn));
  w.At(kLastRow, 24).Text(YesNo(record_.pageBell));
  w.At(kLastRow, 47).Text(YesNo(record_.callerAlarm));

  console_.SetWindow(1, kLastTextRow);
  console_.SetAttribute(kDefaultAttribute);
  console_.SetCursor(cursorRow_, cursorCol_);
  console_.ShowCursor(true);
}

void Display::ToggleHelp() {
  int step = 2050;
  RunSteps(step, [&] {
    if (helpShown == 0) {
      helpShown = 1;
      if (LocalShown()) DrawHelp();
    } else if (helpShown == 1) {
      step = 2055;
      helpShown = 0;
      if (LocalShown()) {
        UpdateTime();
        RefreshStatus();
      }
    }
  });
}

}  // namespace tempora
