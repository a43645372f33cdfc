#pragma once
// The console driver's escape-sequence interpreter. It only parses: bytes go
// in, and actions come out on an AnsiScreen (print a glyph, act on a control
// byte, move or erase, change the rendition). The screen clamps every
// position itself, so each sequence handler is one line.
//
// Where it follows ANSI.SYS rather than a VT100:
//  - Control bytes other than BEL, BS, TAB, LF and CR are printed as their
//    CP437 glyphs (a VT100 ignores them); byte 127 too.
//  - LF moves down only; CR is a separate byte (no newline mode).
//  - Writing column 80 moves the cursor to column 1 of the next line at once;
//    there is no deferred (pending) wrap. ESC[=7l / ESC[?7l turn wrapping off
//    (later characters overwrite column 80), ESC[=7h / ESC[?7h on again.
//  - TAB writes blanks up to the next multiple-of-8 stop, as DOS does.
//  - ED with parameter 2 clears the text window and homes the cursor; erases
//    fill with the current attribute (the BBS background colour stays).
//  - SGR 8 (concealed) draws the foreground in the background colour; SGR 7
//    swaps the two. Colour parameters are PC colours via the ANSI order.
//  - An ESC not followed by '[' is shown as its glyph, and the next byte is
//    taken as an ordinary byte.
//  - The key-reassignment sequence (ESC[...;"text";...p) is parsed, quoted
//    strings included, and ignored: a display file must not remap keys.
//  - Parameters are capped at 999 and at 16 per sequence while parsed.
// Where it follows the VT100: BEL, BS, TAB, LF and CR inside a sequence act
// and the sequence goes on; a byte of 128 or more inside a sequence drops it;
// ED 0/1 and EL 1/2, which ANSI.SYS lacks, erase as a VT100 does (inside the
// text window for ED).
#include <array>
#include <cstdint>
#include <string_view>

#include "machine/rendition.h"

namespace tempora {

class AnsiScreen {
 public:
  virtual ~AnsiScreen() = default;
  virtual void Print(std::uint8_t ch) = 0;
  // A run of bytes to print, as Print() of each in turn.
  virtual void PrintRun(std::string_view bytes) {
    for (char c : bytes) Print(static_cast<std::uint8_t>(c));
  }
  virtual void Bell() = 0;
  virtual void Backspace() = 0;
  virtual void Tab() = 0;
  virtual void LineFeed() = 0;
  virtual void CarriageReturn() = 0;
  virtual void CursorTo(int row, int col) = 0;
  virtual void CursorBy(int rows, int cols) = 0;
  virtual void SaveCursor() = 0;
  virtual void RestoreCursor() = 0;
  virtual void EraseDisplay(int mode) = 0;
  virtual void EraseLine(int mode) = 0;
  virtual Rendition& CurrentRendition() = 0;
  virtual void SetWrap(bool on) = 0;
};

// The parameters of one control sequence, capped while parsed.
struct CsiParams {
  static constexpr int kMaxCount = 16;
  static constexpr int kMaxValue = 999;
  std::array<int, kMaxCount> values{};  // -1: not given
  int count = 0;                        // parameters seen (an empty one before ';' counts)
  bool privateMode = false;             // '=' or '?' after the CSI

  // Parameter i, or `fallback` when it was not given (empty counts as absent).
  int Get(int i, int fallback) const;
  // Parameter i for a repeat count or position: absent and 0 both give 1.
  int Count(int i) const { return Get(i, 1) < 1 ? 1 : Get(i, 1); }
};

class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(AnsiScreen& screen) : screen_(screen) {}
  void Write(std::string_view bytes);

  enum State : std::uint8_t { kGround, kEscape, kCsi, kCsiIgnore, kCsiString, kStateCount };

 private:
  void Feed(std::uint8_t byte);
  void AddDigit(std::uint8_t digit);
  void NextParameter();
  void Dispatch(std::uint8_t final);

  AnsiScreen& screen_;
  std::uint8_t state_ = kGround;
  CsiParams params_;
  int index_ = 0;  // the parameter the digits go to
};

}  // namespace tempora
