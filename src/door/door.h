#pragma once
// The door framework: start-up from the command line and the configuration
// file, the framework's prompts, key input with the session watchdogs, the
// sysop keys, chat and shell, the session end, and the display files. One
// Door holds what a session needs; main makes one, tests make as many as they
// like.
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "display/display.h"
#include "door/output_pace.h"
#include "dropfile/drop_file.h"
#include "dropfile/session_record.h"
#include "machine/caller_keys.h"
#include "machine/clock.h"
#include "machine/console.h"
#include "machine/fault.h"
#include "machine/files.h"
#include "machine/keyboard.h"
#include "machine/line.h"

namespace tempora {

// Chooses the caller's line once the drop file is read (a DOOR32.SYS socket
// handle can name it). main gives the real transports; tests a scripted line.
class LineProvider {
 public:
  virtual ~LineProvider() = default;
  virtual Line& Select(const SessionRecord& record) = 0;
};

// The machine parts a session runs on.
struct Machine {
  LineProvider& lines;
  Console& console;
  Keyboard& keyboard;  // the sysop's (or, in a LOCAL session, the caller's) keys
  Clock& clock;
  // Runs the sysop's shell on the console's terminal (F5). May be null.
  std::function<int()> runShell;
  // The process environment (PCBDRIVE, IRQ, PCBDAT, ...): the value, or empty
  // when unset. Null reads the real environment.
  std::function<std::string(std::string_view name)> environment;
  // True once the process was told to hang up (SIGHUP, SIGTERM, SIGINT,
  // SIGQUIT). A remote line reports it as its carrier; a LOCAL session asks
  // here. May be null.
  std::function<bool()> hungUp;
  // A value of the operating system's random device, mixed into the games'
  // seeds. Null gives 0: a test session replays exactly.
  std::function<std::uint64_t()> randomDevice;
  // Where a failure that ends the session, or a refusal at start-up, is told
  // to the sysop in one line (standard error, when it does not lead to the
  // caller). May be null.
  std::function<void(std::string_view line)> failureNote;
  // Where a display file missing from the door's directory is looked for
  // next (the installed share directory); empty: nowhere.
  std::string displayFileFallback = {};
};

// What InputLine reads and how. The prompt's defaults are those of every
// framework prompt: no text, where the cursor is.
struct InputOptions {
  int maxLength = 0;         // 0: no limit
  bool returnAtMax = false;  // the input ends by itself at maxLength
  bool echo = true;          // the typed keys are shown, in echoFore on echoBack
  int echoFore = 7;
  int echoBack = 0;
  std::string_view prompt = {};  // shown with its colour codes before the input
  int promptFore = 11;
  int promptBack = 0;
  int promptRow = 0;  // 0: the cursor's row (and column)
  int promptCol = 0;
};

struct DoorOptions;

class Door {
 public:
  // `commandLine` is the program's arguments joined by single blanks.
  Door(Machine machine, std::string commandLine);
  // The display and the line layers hold pointers into the door: it stays
  // where it was made.
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  SessionRecord record;
  Display display;

  // What the caller typed last: the line of InputLine, the key of PollKey.
  std::string lastInput;

  // The framework's own state: the door's modules (input, chat, the sysop's
  // keys, start-up) and their tests read and set it; an application never
  // needs to.
  struct Framework {
    std::int16_t lastKeyCode = 0;
    double lastKeyTime = 0;
    bool keepLineOpen = false;
    bool chatActive = false;
    bool useFossil = false;
    int irqNumber = 0;
    int carrierTrapArmed = 0;
    bool startedLocal = false;  // "LOCAL" on the command line
    // The caller's terminal speaks UTF-8 ("/UTF8"): the line is wrapped in a
    // layer that converts, and InputLine takes the PC letters it yields.
    bool utf8Caller = false;
    // Seconds without a key before a framework prompt ends the session; any
    // value below 60 counts as 300 at the next check.
    std::int16_t inactivityLimit = 0;
  };
  Framework framework;
  static constexpr int kDefaultInactivityLimit = 300;
  // Bits a second at which animations go out ("/PACE="; output_pace.h);
  // 0: unpaced.
  int paceBps = kDefaultPaceBps;

  // The sysop's local keys: InputLine hands every local key's lastKeyCode
  // here, after its own editing (ESC during a chat it handles itself). Null
  // ignores the keys. The handler may call InputLine again (chat, shell).
  std::function<void(std::int16_t keyCode)> sysopKeys;

  // What follows the framework's lines of the configuration file (the
  // application's own settings).
  std::string configTail;
  // The configuration file's path as given, and the line its tail begins on.
  std::string configPath;
  int configTailLine = 0;
  // False when no configuration file was read: a LOCAL start with no path
  // before "LOCAL". The application then runs on its built-in settings.
  bool configFileRead = false;

  void DoorStartup();

  long SecondsOfDay();
  void SetKeyCode(std::string_view key);
  // One key without waiting (empty when none): the caller's, or in a LOCAL
  // session the local keyboard's. Also left in lastInput.
  std::string PollKey();
  // Reads a line up to Enter, with the watchdogs and the sysop's keys
  // running. The line typed so far is lastInput; the whole line is the
  // result (and left in lastInput).
  std::string InputLine(const InputOptions& options);
  void CheckSessionLimits();
  // The time-limit end of the watchdogs: with fewer than 2 minutes left the
  // expiry text and the end with the goodbye texts.
  void CheckTimeLimit();
  [[noreturn]] void HandleCarrierLoss();

  // An application's own input field keeps the caller's time and hears the
  // sysop as InputLine does. Called on each pass that found no key: the
  // 30-second status clock (`lastLook` is the second of the field's previous
  // look, -1 before its first), the time-limit end, and in a remote session
  // the console's key through the sysop-key table. True when it did
  // something, so that the field looks for keys again before it waits.
  bool WatchField(long& lastLook);
  // A local key as InputLine takes it: activity, lastKeyCode, and the
  // sysop-key table (in a LOCAL session the application's field reads the
  // console's keys through PollKey and hands them on here).
  void LocalKey(std::string_view key);
  // Seconds from now to a hair past the next 30-second status mark.
  double SecondsToStatusMark();
  // The wait between two paced frames (output_pace.h): `seconds` without
  // CPU, while the status clock keeps its 30-second marks (`statusLook` as
  // for WatchField) and a hang-up ends the session at once. Keys the caller
  // types meanwhile wait for the next input.
  void PacedWait(double seconds, long& statusLook);

  void WaitForEnter();
  // True when the caller chose Exit (E).
  bool WaitForEnterOrExit();
  void RedrawSavedScreen(const ScreenImage& image);

  [[noreturn]] void EndSession(char mode);

  void ShowTextFile(std::string_view path);
  void ShowRawFile(std::string_view path);

  // Runs `body` under the error trap of a module: a Fault thrown inside ends
  // the program through ReportError with the fault's error number and, when
  // the fault carries none, `location`. Every other exception ends it the
  // same way: an allocation failure as error 7 (out of memory), anything
  // else as error 5.
  template <class F>
  decltype(auto) Trap(int location, F&& body);

  Line& line() { return *line_; }
  Machine& machine() { return machine_; }
  const std::string& commandLine() const { return commandLine_; }

  // Tells the sysop `line` through Machine::failureNote.
  void NoteFailure(std::string_view line);

  // The environment variable `name` (empty when unset).
  std::string Environment(std::string_view name) const;

 private:
  // The steps of DoorStartup.
  void StartSessionClock();
  void ReadCallerRecord(const DoorOptions& options);
  void OpenCallerLine();
  // The two ways ShowTextFile draws a display file's lines.
  using DisplayLineVisitor = std::function<bool(const std::string&)>;
  using EachDisplayLine = std::function<void(const DisplayLineVisitor&)>;
  void DrawScreenFile(const EachDisplayLine& eachLine);
  void DrawPagedFile(const EachDisplayLine& eachLine);
  // Step 10 of start-up, also the reopening of a port refresh: opens the
  // line and checks the driver's answer (a FOSSIL session ends when it is
  // not 1954h).
  void OpenLine();
  // The caller's next byte as a key (empty when none), after the carrier
  // check; its key code is set.
  std::string ReadRemoteKey();
  // A LOCAL session has no line to lose: a hang-up signal ends it instead.
  void CheckLocalHangUp();
  void ArmCarrierTrap();
  void DisarmCarrierTrap();
  void LocalSetup();
  void ReadConfiguration(std::string_view path, bool applyLines);
  void ReadSessionDropFile();
  DropFileContext DropContext();
  [[noreturn]] void NoConfigurationScreen();
  [[noreturn]] void MissingDropFileScreen(const MissingDropFile& missing);
  // Each line of a start-up banner through NoteFailure.
  void NoteBanner(std::string_view text);
  // The end through the error trap, `what` noted for the sysop first.
  // `message`: what the notice calls the failure when not the error
  // number's own text.
  [[noreturn]] void TrapEnd(int errorNumber, int location, std::string_view what,
                            std::string_view message = {});
  void Goodbye();
  void WriteBack();
  void ErrorBanner(std::string_view message);
  // The notice of a display file that does not exist.
  void FileNotFound();
  // Display file `path` opened for reading (the door's directory first,
  // then the installed copies); an empty file when it is missing.
  RegularFile FindDisplayFile(std::string_view path);
  // A timed wait of `units` (about a second each) with the console drawn
  // first; `keyEndsIt` lets a local key cut it short.
  void Pause(int units, bool keyEndsIt);
  // The watchdogs' idle time: seconds since lastKeyTime, across midnight.
  long IdleSeconds();
  bool PortRefreshApplies() const;
  // Recomputes the time and redraws the status line once for every second
  // that is a multiple of 30, also for one that passed since `lastLook` (the
  // second of the prompt's previous look, -1 before its first) while the
  // door was busy; true when it did.
  bool StatusClock(long& lastLook);
  // InputLine's wait when a pass found no key: up to the next second at
  // which a watchdog or the status clock has something to do.
  void WaitForKeys();
  double SecondsToNextWatchdog();
  void PortRefresh();

  Machine machine_;
  std::string commandLine_;
  NullLine noLine_;  // the line until a remote session selects its own
  CallerKeys callerKeys_;
  Line* line_;
  std::unique_ptr<Line> callerLayer_;  // over the selected line, for a UTF-8 caller
  long statusMark_ = -1;               // second of the last 30-second status refresh
  std::int16_t gtuserPort_ = 0;
  std::int16_t gtuserNode_ = 0;
};

template <class F>
decltype(auto) Door::Trap(int location, F&& body) {
  try {
    return body();
  } catch (const Fault& f) {
    TrapEnd(f.errorNumber(), f.location() ? f.location() : location, f.what(), f.message());
  } catch (const std::bad_alloc&) {
    TrapEnd(err::OutOfMemory, location, "out of memory");
  } catch (const std::length_error& e) {
    TrapEnd(err::OutOfMemory, location, e.what());
  } catch (const std::exception& e) {
    TrapEnd(err::IllegalFunctionCall, location, e.what());
  }
}

}  // namespace tempora
