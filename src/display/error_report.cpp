// The error end: a full-screen notice on the local screen, one line appended
// to the error log, and the end of the session. Nothing reaches the caller.
#include "display/error_report.h"

#include <fcntl.h>

#include <string>

#include "display/display.h"
#include "display/number_text.h"
#include "machine/fault.h"
#include "machine/files.h"
#include "machine/helpers.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

constexpr std::uint8_t kBannerAttr = 207;  // blinking bright white on red
constexpr int kBannerRow = 8;
constexpr int kBannerCol = 20;
constexpr int kMessageRow = 20;
constexpr int kMessageCol = 20;
constexpr int kNoticeSeconds = 2;

// A number field of the log: sign position, digits, one trailing blank.
std::string NumberField(int value) { return NumText(value) + " "; }

void TeletypeText(Console& console, std::string_view text) {
  const Console::Batch batch(console);
  for (char c : text) console.Teletype(static_cast<std::uint8_t>(c));
}

}  // namespace

std::string ErrorLogLine(int errorNumber, int location, std::string_view date,
                         std::string_view time) {
  std::string line =
      "Archway: ERROR # " + NumberField(errorNumber) + " in Line" + NumberField(location) + " ON ";
  line += date;
  line += " AT ";
  line += time;
  return line;
}

namespace {

void AppendErrorLogLine(const std::string& line) {
  const std::string name(kErrorLogName);
  // The notice is already on the screen; a log entry that cannot be written
  // gets a note saying why. The log is one of the door's own files, never
  // written through a link.
  try {
    UniqueFd log = OpenOwnedFile(name, O_WRONLY | O_APPEND | O_CREAT);
    WriteFull(log.get(), line, 0, name);
    log.Close();
  } catch (const Fault& e) {
    SysopNote(e.what());
  }
}

}  // namespace

void AppendErrorLog(int errorNumber, int location, Clock& clock) {
  AppendErrorLogLine(ErrorLogLine(errorNumber, location, clock.DateText(), clock.TimeText()) +
                     "\r\n");
}

void AppendErrorLogNote(std::string_view text, Clock& clock) {
  AppendErrorLogLine("Archway: NOTE " + std::string(text) + " ON " + clock.DateText() + " AT " +
                     clock.TimeText() + "\r\n");
}

void DrawErrorBanner(Console& console) {
  BigBanner(console, "ERROR!", "#", kBannerRow, kBannerCol, kBannerAttr);
  console.SetCursor(kMessageRow, kMessageCol);
}

void Display::ReportError(int errorNumber, int location, std::string_view shown) {
  const std::string_view message = shown.empty() ? ErrorMessage(errorNumber) : shown;

  // The notice is shown whatever the local display setting is.
  console_.ClearWindow(console_.Attribute());
  console_.Teletype('\a');
  DrawErrorBanner(console_);
  console_.SetAttribute(MakeAttribute(16 + 12, 0));  // blinking bright red
  TeletypeText(console_, message);
  console_.SetAttribute(MakeAttribute(15, 0));
  TeletypeText(console_, "  Aborting.......\r\n");
  Delay(clock_, kNoticeSeconds, keyboard_);

  AppendErrorLog(errorNumber, location, clock_);

  line_->ClosePort();
  throw SessionEnd{0};
}

}  // namespace tempora
