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
constexpr int kLastCol = 80;

bool Printable(const std::string& key) {
  if (key.size() != 1) return false;
  const auto c = static_cast<unsigned char>(key[0]);
  return c >= 32 && c <= 127;
}

}  // namespace

void Door::PollKey() {
  LastInput.clear();
  std::string key;
  if (record.localMode == 0) {
    if (line_->CarrierDropped()) HandleCarrierLoss();
    int c = line_->ReadPortChar();
    if (useFossil == 1 && c == '*') c = 0;
    if (c != 0) {
      key = std::string(1, static_cast<char>(c));
      SetKeyCode(key);
    }
  } else {
    // Only a local session reads the local keyboard here: the sysop's keys
    // belong to the framework's prompts.
    key = machine_.keyboard.ReadKey();
  }
  LastInput = key;
}

long Door::IdleSeconds() {
  long idle = SecondsOfDay() - static_cast<long>(LastKeyTime);
  if (idle < 0) idle += kSecondsPerDay;  // the last key was before midnight
  return idle;
}

bool Door::PortRefreshApplies() const {
  return record.connectSpeed != "LOCAL" || record.localMode == 0;
}

void Door::CheckSessionLimits() {
  if (LastKeyTime < 1) LastKeyTime = static_cast<double>(SecondsOfDay());
  const long idle = IdleSeconds();
  if (InactivityLimit < 60) InactivityLimit = kDefaultInactivityLimit;

  if (idle > InactivityLimit) {
    display.NewLines(2);
    const std::string text = "Keyboard timeout after" + NumText(InactivityLimit / 60) + "." +
                             std::to_string((InactivityLimit % 60) * 100 / 60) + " minutes . . .";
    display.PutText(text, {.fore = 12, .back = 0, .beep = 1, .lineEnd = 1, .centre = 1});
    Pause(3, false);
    EndSession('Y');
  }
  if (record.minutesLeft < 2) {
    display.NewLines(1);
    display.PutText("Sorry, but your time has expired!",
                    {.fore = 12, .back = 0, .beep = 1, .lineEnd = 1, .centre = 1});
    EndSession('Y');
  }

  machine_.console.SetCursor(display.CursorRow, display.CursorCol);
  if (!PortRefreshApplies()) return;
  for (const auto& [from, to] : kRefreshWindows) {
    if (idle >= from && idle <= to) {
      PortRefresh();
      return;
    }
  }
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

bool Door::StatusClock() {
  // The mark is the second of the last refresh rather than a flag cleared
  // in the seconds between: a waiting door makes no pass in those seconds.
  const long second = SecondsOfDay();
  if (second % kStatusEvery != 0 || second == statusMark_) return false;
  display.RefreshStatus();
  statusMark_ = second;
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
  const long limit = InactivityLimit < 60 ? kDefaultInactivityLimit : InactivityLimit;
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

void Door::InputLine(int maxLength, int echoFg, int echoBg, int returnAtMax,
                     std::string_view prompt, int promptFg, int promptBg, int promptRow,
                     int promptCol, int echo) {
  // The wrapped lines and the start column belong to this call: the sysop's
  // keys may run another InputLine (chat, shell) in the middle of this one.
  std::vector<std::string> wrapped;
  std::size_t wrappedLength = 0;

  machine_.console.ShowCursor(true);
  LastInput.clear();
  LastKeyTime = static_cast<double>(SecondsOfDay());
  const int startCol = display.CursorCol;
  display.PutText(
      prompt, {.fore = promptFg, .back = promptBg, .row = promptRow, .col = promptCol, .codes = 1});

  for (;;) {
    CheckSessionLimits();
    // A refresh may have used up the caller's time: check again at once.
    const bool refreshed = StatusClock();

    std::string remote;
    if (record.localMode == 0) {
      if (line_->CarrierDropped()) HandleCarrierLoss();
      int c = line_->ReadPortChar();
      if (useFossil == 1 && c == '*') c = 0;
      if (c != 0) {
        remote = std::string(1, static_cast<char>(c));
        SetKeyCode(remote);
      }
    }
    const std::string local = machine_.keyboard.ReadKey();

    if (remote == "\b" || local == "\b") {
      if (!LastInput.empty()) {
        if (record.localDisplay == -1) {
          LocalBackspace(machine_.console, display.CursorRow, display.CursorCol);
        }
        display.SendRemote("\b \b");
        LastInput.pop_back();
        machine_.console.SetCursor(display.CursorRow, display.CursorCol);
        if (LastInput.empty() && !wrapped.empty()) {
          // Back to the end of the line above.
          LastInput = wrapped.back();
          wrapped.pop_back();
          display.CursorCol = wrapped.empty() ? startCol + static_cast<int>(LastInput.size())
                                              : static_cast<int>(LastInput.size()) + 1;
          display.CursorRow -= 1;
          display.PutText("", {.row = display.CursorRow, .col = display.CursorCol});
          wrappedLength = 0;
          for (const std::string& w : wrapped) wrappedLength += w.size();
        }
      }
    } else if (remote == "\r" || local == "\r") {
      break;
    } else if (Printable(remote) || Printable(local)) {
      LastKeyTime = static_cast<double>(SecondsOfDay());
      display.LiteralNext = 1;
      const std::string& key = Printable(local) ? local : remote;
      const std::size_t length = LastInput.size() + wrappedLength;
      const bool full =
          maxLength > 0 && length == static_cast<std::size_t>(maxLength) && returnAtMax == 0;
      // A 21st wrap would be needed: refused like a full field.
      const int colAfter =
          echo == 1 ? std::min(display.CursorCol + 1, kLastCol) : display.CursorCol;
      const bool wrapRefused = wrapped.size() >= kMaxWrappedLines && colAfter >= kLastCol &&
                               (LastInput + key).find(' ') != std::string::npos;
      if (full || wrapRefused) {
        display.PutText("", {.fore = 15, .beep = 1});
      } else {
        if (echo == 1) display.PutText(key, {.fore = echoFg, .back = echoBg});
        display.LiteralNext = 0;
        LastInput += key;
        if (display.CursorCol >= kLastCol) {
          if (std::size_t blank = LastInput.rfind(' '); blank != std::string::npos) {
            const std::string tail = LastInput.substr(blank + 1);
            wrapped.push_back(LastInput.substr(0, blank + 1));
            wrappedLength += blank + 1;
            display.CursorCol -= static_cast<int>(tail.size());
            display.LiteralNext = 1;
            display.PutText(std::string(tail.size(), ' '), {.fore = echoFg,
                                                            .back = echoBg,
                                                            .row = display.CursorRow,
                                                            .col = display.CursorCol,
                                                            .lineEnd = 1});
            display.LiteralNext = 1;
            display.PutText(tail, {.fore = echoFg, .back = echoBg});
            LastInput = tail;
          }
        }
        if (maxLength > 0 &&
            LastInput.size() + wrappedLength >= static_cast<std::size_t>(maxLength) &&
            returnAtMax == 1) {
          break;
        }
      }
    }

    if (!local.empty()) {
      LastKeyTime = static_cast<double>(SecondsOfDay());
      SetKeyCode(local);
      if (ChatActive == 1 && local == "\x1b") {
        LastInput = display.EscChar;
        return;
      }
      if (SysopKeys) SysopKeys(LastKeyCode);
    }
    if (remote.empty() && local.empty() && !refreshed) WaitForKeys();
  }

  if (KeepLineOpen == 1) {
    KeepLineOpen = 0;
  } else {
    display.NewLines(1);
  }
  std::string whole;
  for (const std::string& w : wrapped) whole += w;
  LastInput = whole + LastInput;
}

}  // namespace tempora
