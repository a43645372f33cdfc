// Start-up: from the command line and the configuration file to a running
// session with the record filled, the status line drawn and the line open.
#include <string>
#include <string_view>
#include <vector>

#include "display/error_report.h"
#include "door/command_line.h"
#include "door/configuration.h"
#include "door/door.h"
#include "door/locations.h"
#include "door/output_pace.h"
#include "dropfile/drop_file.h"
#include "dropfile/drop_file_io.h"
#include "dropfile/pcboard.h"
#include "dropfile/text_lines.h"
#include "dropfile/time_keeping.h"
#include "machine/caller_utf8.h"
#include "machine/helpers.h"
#include "machine/utf8_line.h"

namespace tempora {
namespace {

constexpr int kFossilSignature = 0x1954;

constexpr std::string_view kNoConfiguration = "No Configuration file has been specified!";
constexpr std::string_view kConfigurationError =
    "Configuration error!  You must specify the path to one of the following:";
constexpr int kListedNamesPerLine = 5;

// The screen of a drop-file path that names no kind: the heading, then the
// listed kinds' names, the last two joined by "or", five to a line.
std::string ConfigurationErrorText() {
  std::vector<std::string_view> names;
  for (const DropFileFormat& format : DropFileFormats()) {
    if (!format.listedName.empty()) names.push_back(format.listedName);
  }
  std::string text = "\r\n" + std::string(kConfigurationError) + "\r\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += names[i];
    if (i + 2 == names.size()) {
      text += " or ";
    } else if (i + 1 < names.size()) {
      text += (i + 1) % kListedNamesPerLine == 0 ? ",\r\n" : ", ";
    }
  }
  return text + "\r\n";
}

}  // namespace

// The start of a session, in its order: the clock and the command line,
// the caller's record (the drop file, or the local sysop), then the line.
// Error location 1 is the start's, whatever step fails.
void Door::DoorStartup() {
  Trap(loc::kDosCheck, [&] {
    StartSessionClock();
    const DoorOptions options =
        ParseDoorOptions(commandLine_, [this](std::string_view name) { return Environment(name); });
    framework.irqNumber = options.irqNumber;
    framework.utf8Caller = options.utf8;
    framework.useFossil = options.useFossil;
    framework.startedLocal = options.local;
    paceBps = ParsePace(commandLine_).bps;
    ReadCallerRecord(options);

    display.UpdateTime();
    display.RefreshStatus();
    display.MoveTo(machine_.console.CursorRow(), machine_.console.CursorCol());
    if (record.localMode == 0) OpenCallerLine();
    machine_.console.Flush();
  });
}

void Door::StartSessionClock() {
  record.sysopTimeAdjust = 0;
  record.doorStartMinute = static_cast<std::int16_t>(SecondsOfDay() / 60);
  framework.lastKeyTime = static_cast<double>(SecondsOfDay());
  display.MoveTo(1, 1);
}

void Door::ReadCallerRecord(const DoorOptions& options) {
  if (options.local) {
    LocalSetup();
    // A path before "LOCAL" still supplies the application's settings.
    if (!options.configPath.empty() && UpperAscii(options.configPath) != "LOCAL") {
      ReadConfiguration(options.configPath, false);
    }
  } else {
    if (options.configPath.empty()) NoConfigurationScreen();
    ReadConfiguration(options.configPath, true);
    ReadSessionDropFile();
  }

  if (record.firstName.empty()) {
    if (std::size_t blank = record.userName.find(' '); blank != std::string::npos) {
      record.firstName = record.userName.substr(0, blank);
    }
  }
  // Only the command line makes a session local: BBSes that start native
  // doors write port 0 or a "LOCAL" speed for callers on standard I/O.
  record.localMode = framework.startedLocal ? 1 : 0;
}

void Door::OpenCallerLine() {
  line_ = &machine_.lines.Select(record);
  // A drop file that names the caller's character set (BBSDEV.DRP) can ask
  // for UTF-8 too; it never turns a "/UTF8" off.
  if (IsUtf8CharsetName(record.characterSet)) framework.utf8Caller = true;
  if (framework.utf8Caller) {
    callerLayer_ = std::make_unique<Utf8Line>(*line_);
    line_ = callerLayer_.get();
  }
  display.SetLine(*line_);
  OpenLine();
  ArmCarrierTrap();
}

void Door::LocalSetup() {
  record.userName = "SysOp";
  record.firstName = "SysOp";
  record.minutesLeftAtEntry = 999;
  record.timesOn = 1;
  record.bbsName = "Local";
  record.comPort = 1;
  record.isSysop = 1;
  record.localMode = 1;
  record.nodeNumber = 1;
  record.localDisplay = -1;
  SetLogonTime(record, Left(machine_.clock.TimeText(), 5));
  // Six digits, no separators: month, day, the last two of the year.
  const std::string date = machine_.clock.DateText();  // mm-dd-yyyy
  record.lastCallDate =
      std::string(Mid(date, 0, 2)) + std::string(Mid(date, 3, 2)) + std::string(Right(date, 2));
  record.connectSpeed = "LOCAL";
  record.lockedSpeed = "LOCAL";
  record.ansiActive = -1;
  record.ansiAvailable = -1;
}

void Door::ReadConfiguration(std::string_view path, bool applyLines) {
  const std::string bytes = ReadFileBytes(path, loc::kConfiguration);
  const ConfigurationLines config = ParseConfiguration(
      bytes, [this](std::string_view name) { return Environment(name); }, loc::kConfiguration,
      path);
  configTail = config.tail;
  configPath = std::string(path);
  configTailLine = config.tailFirstLine;
  configFileRead = true;
  if (!applyLines) return;
  record.dropFilePath = config.dropFilePath;
  record.bbsName = config.bbsName;
  record.sysopFirstName = config.sysopFirstName;
  record.sysopLastName = config.sysopLastName;
  record.sysopName = config.sysopFirstName + " " + config.sysopLastName;
  gtuserPort_ = config.gtuserPort;
  gtuserNode_ = config.gtuserNode;
}

DropFileContext Door::DropContext() {
  DropFileContext context{machine_.clock,
                          [this](std::string_view name) { return Environment(name); }};
  context.configPort = gtuserPort_;
  context.configNode = gtuserNode_;
  return context;
}

void Door::ReadSessionDropFile() {
  const DropFileKind kind = KindForPath(record.dropFilePath);
  if (kind == DropFileKind::None) {
    Console& console = machine_.console;
    console.Teletype('\a');
    const std::string text = ConfigurationErrorText();
    console.Write(text);
    NoteFailure("drop file " + HostPath(record.dropFilePath) + ": no drop-file kind has this name");
    NoteBanner(text);
    Pause(3, false);
    throw SessionEnd{0};
  }
  try {
    ReadDropFile(kind, record, DropContext());
  } catch (const PcboardEnd& end) {
    // The PCBoard readers end the session themselves, outside the error
    // trap: nothing is logged and the drop file is not written back.
    if (!end.notice().empty()) {
      NoteFailure(end.notice());
      Console& console = machine_.console;
      console.Teletype('\a');
      console.Write(end.notice() + "\r\n");
      Pause(end.noticeSeconds(), false);
    }
    throw SessionEnd{end.exitCode()};
  } catch (const MissingDropFile& missing) {
    MissingDropFileScreen(missing);
  }
}

void Door::NoConfigurationScreen() {
  Console& console = machine_.console;
  console.ClearWindow(console.Attribute());
  console.Teletype('\a');
  DrawErrorBanner(console);
  console.Write(std::string(kNoConfiguration) + "\r\n");
  NoteFailure(std::string("command line: ") + std::string(kNoConfiguration));
  Pause(3, false);
  throw SessionEnd{0};
}

void Door::NoteBanner(std::string_view text) {
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find("\r\n", from);
    if (end == std::string_view::npos) end = text.size();
    if (end > from) NoteFailure(text.substr(from, end - from));
    from = end + 2;
  }
}

void Door::MissingDropFileScreen(const MissingDropFile& missing) {
  Console& console = machine_.console;
  console.ClearWindow(console.Attribute());
  console.Teletype('\a');
  console.SetAttribute(MakeAttribute(12, 0));
  console.SetCursor(19, 20);
  console.Write("Error reading System File!!\r\n");
  Pause(4, true);
  TrapEnd(err::FileNotFound, missing.location(), missing.what());
}

void Door::OpenLine() {
  // A caller who accepts no output for as long as the inactivity limit is
  // as gone as one who types nothing for that long.
  line_->SetSendTimeout(framework.inactivityLimit < 60 ? kDefaultInactivityLimit
                                                       : framework.inactivityLimit);
  const int answer = line_->OpenPort();
  if (answer == kFossilSignature) return;
  if (framework.useFossil) {
    display.ClearScreen(0);
    display.PutText(
        "Fossil driver not initialized!",
        {.fore = 12, .back = 0, .blink = 1, .row = 10, .col = 1, .lineEnd = 1, .centre = 1});
    Pause(5, false);
    EndSession('Y');
  }
  // A line that cannot be opened leaves nobody to talk to: end through the
  // error report rather than wait for a caller who cannot be heard.
  throw Fault(err::DeviceUnavailable, loc::kPort, "the caller's line cannot be opened");
}

void Door::Pause(int units, bool keyEndsIt) {
  machine_.console.Flush();
  Delay(machine_.clock, units, keyEndsIt ? &machine_.keyboard : nullptr);
}

}  // namespace tempora
