#include "display/display.h"

#include <algorithm>
#include <exception>
#include <string>

#include "display/colour.h"
#include "display/colour_codes.h"
#include "display/steps.h"
#include "machine/helpers.h"

namespace tempora {
namespace {

constexpr std::uint8_t kDefaultAttribute = 0x0F;  // bright white on black
constexpr std::string_view kReset = "\x1b[0m";

// Only ASCII letters change: the PC character set's accented letters stay as
// they are, as the DOS string functions left them.
void ApplyCase(std::string& text, int caseMode) {
  constexpr char kCaseBit = 'a' - 'A';
  // Mode 1 gives upper case and -1 lower case; with another value the text stays as it is.
  if (caseMode == 1) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - kCaseBit);
  } else if (caseMode == -1) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + kCaseBit);
  }
}

std::string CursorPosition(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}

}  // namespace

// The record, console, clock and last input are held by reference and must outlive the Display.
// The line is a pointer so that SetLine can replace it.
Display::Display(SessionRecord& record, Console& console, Line& line, Clock& clock,
                 const std::string& lastInput)
    : record_(record), console_(console), line_(&line), clock_(clock), lastInput_(lastInput) {}

void Display::CheckCarrier() {
  if (line_->CarrierDropped() && onCarrierLost) onCarrierLost();
}

void Display::SendRemote(std::string_view bytes) {
  if (!Remote()) return;
  CheckCarrier();
  SendTested(bytes);
}

// A batch holds up to this many bytes; beyond them it sends what it holds,
// so a long animation is a few large writes rather than memory that grows.
constexpr std::size_t kHeldBytesLimit = 64 * 1024;

void Display::SendTested(std::string_view bytes) {
  if (sendBatches_ == 0) {
    line_->SendPortText(bytes);
    return;
  }
  held_ += bytes;
  if (held_.size() >= kHeldBytesLimit) SendHeld();
}

void Display::SendHeld() {
  if (held_.empty()) return;
  const std::string bytes = std::move(held_);
  held_.clear();
  line_->SendPortText(bytes);
}

Display::SendBatch::SendBatch(Display& display)
    : display_(display), exceptionsAtStart_(std::uncaught_exceptions()) {
  ++display_.sendBatches_;
}

Display::SendBatch::~SendBatch() noexcept(false) {
  if (--display_.sendBatches_ > 0 || display_.held_.empty()) return;
  if (std::uncaught_exceptions() == exceptionsAtStart_) {
    display_.SendHeld();
    return;
  }
  // Bytes for a line that is gone are dropped: the carrier loss ends the
  // session before any further output.
  if (display_.line_->CarrierDropped()) {
    display_.held_.clear();
    return;
  }
  try {
    display_.SendHeld();
  } catch (...) {
    display_.held_.clear();
  }
}

void Display::PutText(std::string_view text, const TextStyle& style) {
  int step = 4444;
  RunSteps(step, [&] {
    if (Remote()) CheckCarrier();
    if (style.row != 0) cursorRow_ = style.row;
    if (style.col != 0) cursorCol_ = style.col;

    std::string own(text);
    ApplyCase(own, style.caseMode);

    step = 4449;
    const CodedText coded = ApplyColourCodes(own, {.fore = style.fore,
                                                   .back = style.back,
                                                   .blink = style.blink != 0,
                                                   .codes = style.codes != 0,
                                                   .literal = literalNext != 0,
                                                   .monochrome = Monochrome()});

    step = 4455;
    cursorRow_ = std::clamp(cursorRow_, 1, kLastTextRow);
    cursorCol_ = std::clamp(cursorCol_, 1, kLastCol);
    if (style.centre == 1 && coded.plain.size() <= static_cast<std::size_t>(kLastCol)) {
      const int spare = kLastCol - static_cast<int>(coded.plain.size());
      cursorCol_ = spare > 1 ? spare / 2 : 1;
    }

    step = 4457;
    std::string out;
    if (record_.ansiActive == -1) {
      out = CursorPosition(cursorRow_, cursorCol_);
      out += record_.ansiAvailable == -1 ? coded.styled : coded.plain;
      out += kReset;
    } else {
      out = coded.plain;
    }

    if (LocalShown()) {
      const Console::Batch batch(console_);
      console_.SetCursor(cursorRow_, cursorCol_);
      console_.Write(out);
    }
    if (Remote()) {
      if (style.beep != 0) out += '\a';
      SendTested(out);
    }
    // Counted in a LOCAL session too: these are the bytes a line would carry.
    textBytes_ += out.size();

    step = 4475;
    cursorCol_ = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(kLastCol), cursorCol_ + coded.plain.size()));
    if (style.lineEnd != 0) NewLines(1);

    step = 4478;
    console_.SetAttribute(kDefaultAttribute);
    literalNext = 0;
  });
}

void Display::NewLines(int count) {
  if (count < 1) return;
  int step = 2060;
  RunSteps(step, [&] {
    if (Remote()) CheckCarrier();
    step = 2065;
    const Console::Batch batch(console_);
    const SendBatch sends(*this);
    for (int i = 0; i < count; ++i) {
      if (Remote()) SendTested(kCrLf);
      if (LocalShown()) {
        console_.Teletype('\r');
        console_.Teletype('\n');
      }
      if (++cursorRow_ > kLastTextRow) {
        // Below the bottom text row the caller gets one more line end, but
        // not right after an input that was a lone CR.
        if (lastInput_ != "\r" && Remote()) SendTested(kCrLf);
        cursorRow_ = kLastTextRow;
      }
    }
    cursorCol_ = 1;
  });
}

int Display::FoldScreenColour(int colour) {
  // 12 and 20 both become 4; a negative value passes both tests unchanged.
  if (colour >= 32) return 0;
  if (colour >= 8) return colour % 8;
  return colour;
}

void Display::ClearScreen(int colour) {
  int step = 2010;
  RunSteps(step, [&] {
    if (Remote()) CheckCarrier();
    cursorRow_ = 1;
    cursorCol_ = 1;

    step = 2015;
    colour = FoldScreenColour(colour);
    const std::string clear = ColourPrefix(15, colour, Monochrome()) + "\x1b[2J";

    step = 2020;
    if (Remote()) SendTested(record_.ansiActive == -1 ? std::string_view(clear) : "\f");

    step = 2025;
    if (LocalShown()) {
      const Console::Batch batch(console_);
      console_.SetCursor(1, 1);
      if (record_.ansiActive == -1) {
        console_.Write(clear + "\r\n");
      } else {
        const int back = colour >= 0 && colour < 8 ? colour : 0;
        console_.ClearWindow(MakeAttribute(15, back));
      }
      UpdateTime();
      RefreshStatus();
    }
  });
}

}  // namespace tempora
