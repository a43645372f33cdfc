// The end of every orderly run: the goodbye texts, the drop file written back
// by its kind, the line released.
#include <cctype>
#include <string>

#include "display/error_report.h"
#include "door/command_line.h"
#include "door/door.h"
#include "door/goodbye.h"
#include "door/locations.h"
#include "dropfile/drop_file.h"
#include "dropfile/text_lines.h"
#include "dropfile/time_keeping.h"
#include "machine/helpers.h"

namespace tempora {
void Door::EndSession(char mode) {
  Trap(loc::kEndSession, [&] {
    if (HasWord(commandLine_, "LOCAL")) {
      // No drop file was read, so none is written.
      machine_.console.Write("\r\nReturning you to DOS\r\n");
    } else {
      if (std::toupper(static_cast<unsigned char>(mode)) == 'Y') Goodbye();
      WriteBack();
    }
    if (record.localMode == 0) line_->ClosePort();
  });
  machine_.console.Flush();
  throw SessionEnd{0};
}

void Door::Goodbye() {
  const GoodbyeTexts texts = GoodbyeFor(record.doorName, record.bbsName, record.ansiActive == -1);
  display.NewLines(1);
  display.PutText(texts.thanks,
                  {.fore = 14, .back = 0, .lineEnd = 1, .centre = texts.centred, .codes = 1});
  display.NewLines(1);
  display.PutText(texts.pleaseWait, {.fore = 11, .back = 0, .centre = texts.centred, .codes = 1});
  display.PutText(" ", {.fore = 15, .back = 0, .lineEnd = 1});
}

void Door::WriteBack() {
  const DropFileKind kind = record.dropFileKind;
  if (HasWriter(kind)) {
    // The time fields are otherwise only as fresh as the last status
    // refresh, which a caller who stays at the bank's menu never triggers:
    // the BBS would get back minutes the caller has since used.
    RecomputeTime(record, static_cast<int>(machine_.clock.Now()) / 60);
    WriteDropFile(record, DropContext());
  } else if (!IsReadOnly(kind)) {
    // The session ended before a drop file was read.
    ErrorBanner("Error writing System File!!");
    Pause(4, false);
  }
}

void Door::ErrorBanner(std::string_view message) {
  Console& console = machine_.console;
  console.Teletype('\a');
  console.ClearWindow(console.Attribute());
  DrawErrorBanner(console);
  console.Write(std::string(message) + "\r\n");
}

void Door::HandleCarrierLoss() {
  // Nothing more reaches the caller, and the end below must not trip the
  // trap again while it clears the screen.
  DisarmCarrierTrap();
  if (record.localDisplay == -1) {
    display.ClearScreen(0);
    Console& console = machine_.console;
    console.SetAttribute(MakeAttribute(12, 0));
    console.SetCursor(10, 20);
    console.Write("Carrier lost ...");
    console.SetAttribute(MakeAttribute(11, 0));
    console.Write(" Loading " + record.bbsName + "\r\n");
  }
  EndSession('N');
}

}  // namespace tempora
