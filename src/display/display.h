#pragma once
// The one way text reaches the caller: PutText with its colour-code language
// and tracked cursor, plus ClearScreen, NewLines, the sysop's status rows, the
// error report, ClearToEol and the screen save. Writes the local copy to the
// emulated console and, in a remote session, sends it on the caller's line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dropfile/session_record.h"
#include "machine/clock.h"
#include "machine/console.h"
#include "machine/keyboard.h"
#include "machine/line.h"

namespace tempora {

// The text window the caller's texts scroll in: rows 1 to 23 of 80 columns.
// The sysop's status rows 24 and 25 lie below it.
inline constexpr int kLastTextRow = 23;
inline constexpr int kLastCol = kScreenCols;

// The line end the caller's line gets.
inline constexpr char kCrLf[] = "\r\n";
// ESC as a typed key: ends a chat.
inline constexpr char kEscKey[] = "\x1b";

// The arguments of PutText beyond the text; zero means "not asked for".
struct TextStyle {
  int fore = 7;
  int back = 0;
  int blink = 0;
  int beep = 0;
  int row = 0;
  int col = 0;
  int lineEnd = 0;
  int centre = 0;
  int caseMode = 0;
  int codes = 0;
};

struct ColourFragments {
  std::string fore;  // ESC "[1;31;"
  std::string back;  // "44m"
};

class Display {
 public:
  Display(SessionRecord& record, Console& console, Line& line, Clock& clock,
          const std::string& lastInput);
  // It refers to its door's record, line and input: a copy would share them
  // and outlive them.
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Where the next text goes in the text window, as PutText tracks it.
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  // Sets the tracked position only: nothing is drawn or sent. For the
  // framework's own moves (a prompt put back, a chat's first row); PutText
  // clamps the position to the text window when it next writes.
  void MoveTo(int row, int col) {
    cursorRow_ = row;
    cursorCol_ = col;
  }

  // Display state.
  int literalNext = 0;
  int helpShown = 0;

  // Called before any output once the line's carrier is seen lost (set by the
  // framework while its carrier trap is armed); it does not return.
  std::function<void()> onCarrierLost;

  void PutText(std::string_view text, const TextStyle& style);
  // How many bytes PutText has produced for the caller so far (positioning,
  // colours and text; also in a session with no line): what paces an
  // animation as a serial line would.
  std::uint64_t TextBytes() const { return textBytes_; }
  void ClearScreen(int colour);
  // The background ClearScreen clears in: 8-15, 16-23 and 24-31 fold onto
  // 0-7, 32 and above become 0, negative values stay (and show as black).
  static int FoldScreenColour(int colour);
  void NewLines(int count);
  static ColourFragments ColourSequence(int fore, int back);
  // Removes the prefixes ("*", "%", "%*", "*%") of colour codes together with
  // their opening marker, scanning from the 1-based position `start`.
  static void StripCodes(std::string& text, std::size_t start);

  // Draws the status rows from the record as it stands; the caller's time is
  // not recomputed here, so a caller that shows fresh minutes calls
  // UpdateTime first.
  void RefreshStatus();
  // minutesUsed and minutesLeft for the clock's current minute, nothing
  // drawn. Runs as step 2070, the step that opens a status refresh, so a
  // failure reads the same whether or not a refresh follows.
  void UpdateTime();
  void ToggleHelp();

  // Never returns (throws SessionEnd after logging). `message`: the notice's
  // text when not the error number's own.
  [[noreturn]] void ReportError(int errorNumber, int location, std::string_view message = {});

  void ClearToEol(int row, int col, int back);
  void SaveScreen(ScreenImage& image) const { CopyTextScreen(console_, image); }

  // Sends raw bytes to the caller (remote sessions only), carrier checked first.
  void SendRemote(std::string_view bytes);

  // Holds what the caller is sent from construction to destruction and sends
  // it in one write at the end, so that an animation or a field of several
  // texts leaves in as few writes as its bytes need: the same bytes in the
  // same order, the carrier still tested before each text. Batches nest; the
  // outermost one's end sends. Code that waits inside a batch sends what it
  // holds first (SendHeld). The end's send fails as the texts' own sends
  // would (it throws, at the step that holds the batch). Left by an
  // exception, the batch sends what it holds unless the carrier is gone, and
  // a failure of that send gives way to the exception under way (the report
  // of a failure comes after the texts before it).
  class SendBatch {
   public:
    explicit SendBatch(Display& display);
    ~SendBatch() noexcept(false);
    SendBatch(const SendBatch&) = delete;
    SendBatch& operator=(const SendBatch&) = delete;

   private:
    Display& display_;
    int exceptionsAtStart_;
  };
  // Sends what the open batches hold now.
  void SendHeld();
  // Checks the carrier and runs onCarrierLost when it is gone.
  void CheckCarrier();

  SessionRecord& record() { return record_; }
  Console& console() { return console_; }
  Line& line() { return *line_; }
  void SetLine(Line& line) { line_ = &line; }
  // The local keyboard whose key cuts the error notice's pause short (may be null).
  void SetKeyboard(Keyboard* keyboard) { keyboard_ = keyboard; }
  Clock& clock() { return clock_; }

 private:
  SessionRecord& record_;
  Console& console_;
  Line* line_;
  Clock& clock_;
  const std::string& lastInput_;
  Keyboard* keyboard_ = nullptr;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  std::uint64_t textBytes_ = 0;
  int sendBatches_ = 0;
  std::string held_;  // sent while a batch is open, not yet written

  // Sends to the caller without a carrier test of its own: for the text and
  // line-end routines, which test the carrier once before they send.
  void SendTested(std::string_view bytes);

  bool Remote() const { return record_.localMode == 0; }
  bool LocalShown() const { return record_.localDisplay == -1; }
  bool Monochrome() const { return record_.ansiAvailable == 0; }
  void DrawHelp();
};

}  // namespace tempora
