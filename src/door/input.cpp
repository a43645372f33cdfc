// Key input and the session watchdogs: PollKey for the application's own
// loops, InputLine for the framework's prompts and the chat, and the checks
// that run on every pass of InputLine.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/number_text.h"
#include "door/door.h"
#include "door/locations.h"
#include "machine/helpers.h"

namespace tempora {
namespace {

constexpr long kSecondsPerDay = 86400;
constexpr int kStatusEvery = 30;
// Both ends included: idle seconds in which the line is closed and reopened.
constexpr std::pair<long, long> kRefreshWindows[] = {{50, 55}, {110, 115}};
// Wrapped lines one InputLine keeps; a wrap beyond them is refused.
constexpr std::size_t kMaxWrappedLines = 20;

// Codes 32 to 127; a UTF-8 caller's PC letters (128 to 255) too, since they
// come only from characters the caller really typed.
bool Printable(const std::string& key, bool pcLetters) {
  if (key.size() != 1) return false;
  const auto c = static_cast<unsigned char>(key[0]);
  return (c >= 32 && c <= 127) || (pcLetters && c >= 128);
}

// The line InputLine is editing: the part on the cursor's row is
// door.lastInput (the framework's input state, which the display and an
// interrupted prompt read), the rows above it that word wrap has finished
// are `wrapped_`.
class LineEditor {
 public:
  LineEditor(Door& door, const InputOptions& options)
      : door_(door), display_(door.display), options_(options), startCol_(display_.CursorCol()) {}

  // Takes back the last character; at the start of a wrapped row, goes back
  // to the end of the row above.
  void Backspace() {
    std::string& typed = door_.lastInput;
    if (typed.empty()) return;
    if (door_.record.localDisplay == -1) {
      int row = display_.CursorRow();
      int col = display_.CursorCol();
      LocalBackspace(door_.machine().console, row, col);
      display_.MoveTo(row, col);
    }
    display_.SendRemote("\b \b");
    typed.pop_back();
    door_.machine().console.SetCursor(display_.CursorRow(), display_.CursorCol());
    if (!typed.empty() || wrapped_.empty()) return;
    typed = wrapped_.back();
    wrapped_.pop_back();
    const int col = wrapped_.empty() ? startCol_ + static_cast<int>(typed.size())
                                     : static_cast<int>(typed.size()) + 1;
    display_.MoveTo(display_.CursorRow() - 1, col);
    display_.PutText("", {.row = display_.CursorRow(), .col = display_.CursorCol()});
    wrappedLength_ = 0;
    for (const std::string& w : wrapped_) wrappedLength_ += w.size();
  }

  // Types one printable key, or rings the bell when the field is full or a
  // wrap beyond the last kept one would be needed. True when the line is
  // complete at its maximum length.
  bool Type(const std::string& key) {
    display_.literalNext = 1;
    const std::string& typed = door_.lastInput;
    const std::size_t length = typed.size() + wrappedLength_;
    const bool full = options_.maxLength > 0 &&
                      length == static_cast<std::size_t>(options_.maxLength) &&
                      !options_.returnAtMax;
    const int colAfter =
        options_.echo ? std::min(display_.CursorCol() + 1, kLastCol) : display_.CursorCol();
    const bool wrapRefused = wrapped_.size() >= kMaxWrappedLines && colAfter >= kLastCol &&
                             (typed + key).find(' ') != std::string::npos;
    if (full || wrapRefused) {
      display_.PutText("", {.fore = 15, .beep = 1});
      return false;
    }
    if (options_.echo)
      display_.PutText(key, {.fore = options_.echoFore, .back = options_.echoBack});
    display_.literalNext = 0;
    door_.lastInput += key;
    if (display_.CursorCol() >= kLastCol) WrapLastWord();
    return options_.maxLength > 0 &&
           door_.lastInput.size() + wrappedLength_ >=
               static_cast<std::size_t>(options_.maxLength) &&
           options_.returnAtMax;
  }

  std::string Whole() const {
    std::string whole;
    for (const std::string& w : wrapped_) whole += w;
    return whole + door_.lastInput;
  }

 private:
  // At the last column the word being typed moves down to the next row.
  void WrapLastWord() {
    std::string& typed = door_.lastInput;
    const std::size_t blank = typed.rfind(' ');
    if (blank == std::string::npos) return;
    const std::string tail = typed.substr(blank + 1);
    wrapped_.push_back(typed.substr(0, blank + 1));
    wrappedLength_ += blank + 1;
    display_.MoveTo(display_.CursorRow(), display_.CursorCol() - static_cast<int>(tail.size()));
    display_.literalNext = 1;
    display_.PutText(std::string(tail.size(), ' '), {.fore = options_.echoFore,
                                                     .back = options_.echoBack,
                                                     .row = display_.CursorRow(),
                                                     .col = display_.CursorCol(),
                                                     .lineEnd = 1});
    display_.literalNext = 1;
    display_.PutText(tail, {.fore = options_.echoFore, .back = options_.echoBack});
    typed = tail;
  }

  Door& door_;
  Display& display_;
  const InputOptions& options_;
  std::vector<std::string> wrapped_;
  std::size_t wrappedLength_ = 0;
  const int startCol_;
};

}  // namespace

std::string Door::ReadRemoteKey() {
  if (line_->CarrierDropped()) HandleCarrierLoss();
  // Bytes that make no key (the rest of an escape sequence, the LF of a
  // CR LF) are taken in the same look, so they cost no pass of their own.
  for (;;) {
    const int c = line_->ReadPortChar();
    if (c == 0) return {};
    if (framework.useFossil && c == '*') return {};
    const char key = callerKeys_.Take(static_cast<unsigned char>(c), machine_.clock.Now());
    if (key == 0) continue;
    std::string text(1, key);
    SetKeyCode(text);
    return text;
  }
}

void Door::CheckLocalHangUp() {
  if (machine_.hungUp && machine_.hungUp()) HandleCarrierLoss();
}

std::string Door::PollKey() {
  lastInput.clear();
  // Only a local session reads the local keyboard here: in a remote session
  // the console's keys are the sysop's, read by the prompts themselves
  // (InputLine, WatchField).
  if (record.localMode != 0) CheckLocalHangUp();
  lastInput = record.localMode == 0 ? ReadRemoteKey() : machine_.keyboard.ReadKey();
  return lastInput;
}

long Door::IdleSeconds() {
  long idle = SecondsOfDay() - static_cast<long>(framework.lastKeyTime);
  if (idle < 0) idle += kSecondsPerDay;  // the last key was before midnight
  return idle;
}

bool Door::PortRefreshApplies() const {
  return record.connectSpeed != "LOCAL" || record.localMode == 0;
}

void Door::CheckSessionLimits() {
  if (framework.lastKeyTime < 1) framework.lastKeyTime = static_cast<double>(SecondsOfDay());
  const long idle = IdleSeconds();
  if (framework.inactivityLimit < 60) framework.inactivityLimit = kDefaultInactivityLimit;

  if (idle > framework.inactivityLimit) {
    display.NewLines(2);
    const int minutes = framework.inactivityLimit / 60;
    const std::string text = "Keyboard timeout after" + NumText(minutes) + "." +
                             std::to_string((framework.inactivityLimit % 60) * 100 / 60) +
                             " minutes . . .";
    display.PutText(text, {.fore = 12, .back = 0, .beep = 1, .lineEnd = 1, .centre = 1});
    Pause(3, false);
    EndSession('Y');
  }
  CheckTimeLimit();

  machine_.console.SetCursor(display.CursorRow(), display.CursorCol());
  if (!PortRefreshApplies()) return;
  for (const auto& [from, to] : kRefreshWindows) {
    if (idle >= from && idle <= to) {
      PortRefresh();
      return;
    }
  }
}

void Door::CheckTimeLimit() {
  if (record.minutesLeft >= 2) return;
  display.NewLines(1);
  display.PutText("Sorry, but your time has expired!",
                  {.fore = 12, .back = 0, .beep = 1, .lineEnd = 1, .centre = 1});
  EndSession('Y');
}

void Door::PortRefresh() {
  DisarmCarrierTrap();
  line_->ClosePort();
  Pause(2, false);
  OpenLine();
  if (line_->CarrierDropped()) HandleCarrierLoss();
  ArmCarrierTrap();
  record.localMode = 0;
}

bool Door::StatusClock(long& lastLook) {
  // The mark is the second of the last refresh rather than a flag cleared
  // in the seconds between: a waiting door makes no pass in those seconds.
  // A mark that passed while the prompt was busy (the port refresh's pause)
  // is caught up at the first look after it, not skipped for 30 seconds.
  const long second = SecondsOfDay();
  long since = lastLook < 0 ? second - 1 : lastLook;
  lastLook = second;
  if (since > second) since -= kSecondsPerDay;  // midnight passed since
  const long mark = second - second % kStatusEvery;
  if (mark <= since || mark == statusMark_) return false;
  display.UpdateTime();
  display.RefreshStatus();
  statusMark_ = mark;
  return true;
}

double Door::SecondsToStatusMark() {
  const double now = machine_.clock.Now();
  const long second = static_cast<long>(std::floor(now));
  return static_cast<double>(second + kStatusEvery - second % kStatusEvery) - now + 0.001;
}

void Door::LocalKey(std::string_view key) {
  framework.lastKeyTime = static_cast<double>(SecondsOfDay());
  SetKeyCode(key);
  if (sysopKeys) sysopKeys(framework.lastKeyCode);
}

bool Door::WatchField(long& lastLook) {
  const bool refreshed = StatusClock(lastLook);
  CheckTimeLimit();
  // A LOCAL session's keys are the caller's and come through PollKey.
  if (record.localMode != 0) return refreshed;
  const std::string key = machine_.keyboard.ReadKey();
  if (key.empty()) return refreshed;
  LocalKey(key);
  return true;
}

double Door::SecondsToNextWatchdog() {
  const double now = machine_.clock.Now();
  const long second = static_cast<long>(std::floor(now));
  const long idle = IdleSeconds();
  long wait = kStatusEvery - second % kStatusEvery;
  const auto until = [&](long idleTarget) {
    if (idle < idleTarget) wait = std::min(wait, idleTarget - idle);
  };
  const long limit =
      framework.inactivityLimit < 60 ? kDefaultInactivityLimit : framework.inactivityLimit;
  until(limit + 1);
  if (PortRefreshApplies()) {
    for (const auto& [from, to] : kRefreshWindows) {
      // Inside a window every pass reopens the line: no wait between them.
      if (idle >= from && idle <= to) return 0;
      until(from);
    }
  }
  // A hair past the second, so the clock reads the new second on waking.
  return static_cast<double>(second + wait) - now + 0.001;
}

void Door::WaitForKeys() {
  machine_.console.Flush();
  Line* line = record.localMode == 0 ? line_ : nullptr;
  machine_.clock.WaitForInput(SecondsToNextWatchdog(), line, &machine_.keyboard);
}

std::string Door::InputLine(const InputOptions& options) {
  machine_.console.ShowCursor(true);
  lastInput.clear();
  framework.lastKeyTime = static_cast<double>(SecondsOfDay());
  // The editor belongs to this call: the sysop's keys may run another
  // InputLine (chat, shell) in the middle of this one.
  LineEditor editor(*this, options);
  long statusLook = -1;
  display.PutText(options.prompt, {.fore = options.promptFore,
                                   .back = options.promptBack,
                                   .row = options.promptRow,
                                   .col = options.promptCol,
                                   .codes = 1});

  for (;;) {
    CheckSessionLimits();
    // A refresh may have used up the caller's time: check again at once.
    const bool refreshed = StatusClock(statusLook);
    if (record.localMode != 0) CheckLocalHangUp();
    const std::string remote = record.localMode == 0 ? ReadRemoteKey() : std::string();
    const std::string local = machine_.keyboard.ReadKey();

    if (remote == "\b" || local == "\b") {
      editor.Backspace();
    } else if (remote == "\r" || local == "\r") {
      break;
    } else if (Printable(remote, framework.utf8Caller) || Printable(local, false)) {
      framework.lastKeyTime = static_cast<double>(SecondsOfDay());
      if (editor.Type(Printable(local, false) ? local : remote)) break;
    }

    if (!local.empty()) {
      framework.lastKeyTime = static_cast<double>(SecondsOfDay());
      SetKeyCode(local);
      if (framework.chatActive && local == kEscKey) {
        lastInput = kEscKey;
        return lastInput;
      }
      if (sysopKeys) sysopKeys(framework.lastKeyCode);
    }
    if (remote.empty() && local.empty() && !refreshed) WaitForKeys();
  }

  if (framework.keepLineOpen) {
    framework.keepLineOpen = false;
  } else {
    display.NewLines(1);
  }
  lastInput = editor.Whole();
  return lastInput;
}

}  // namespace tempora
