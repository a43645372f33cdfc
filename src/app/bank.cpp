#include "app/bank.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "app/account_key.h"
#include "app/time_route_choice.h"
#include "machine/clock.h"
#include "machine/hang_up_signals.h"
#include "machine/sysop_note.h"

namespace tempora {

namespace {

constexpr TextStyle kBare{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr double kFieldTimeout = 180;
constexpr double kSecondsPerDay = 86400;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;

// Seconds from `then` to now on the clock's time of day, which starts again
// from 0 at midnight: a difference across it wraps.
double SecondsSince(Clock& clock, double then) {
  const double seconds = clock.Now() - then;
  return seconds < 0 ? seconds + kSecondsPerDay : seconds;
}

}  // namespace

LockPatience DoorLockPatience(Door& door, double limitSeconds, bool tellCaller) {
  LockPatience patience;
  patience.awaitLock = [&door, limitSeconds, tellCaller](int readyFd) {
    Clock& clock = door.machine().clock;
    const double started = clock.Now();
    Line* line = door.record.localMode == 0 ? &door.line() : nullptr;
    for (;;) {
      // A LOCAL session has no line to lose: a hang-up signal ends it.
      if (line != nullptr ? line->CarrierDropped() : HangUpSignalled()) door.HandleCarrierLoss();
      const double waited = SecondsSince(clock, started);
      if (waited >= limitSeconds) {
        SysopNote("a lock of the bank's files was held by another process for " +
                  std::to_string(static_cast<int>(limitSeconds)) +
                  " seconds (a stopped or hung door or tool?); the session ends with error 70");
        if (tellCaller) door.display.PutText(kBankBusyText, {.fore = 12, .lineEnd = 1});
        throw Fault(err::PermissionDenied, 0, "a lock held by another process did not come free");
      }
      if (clock.WaitForReady(readyFd, limitSeconds - waited, line)) return;
    }
  };
  return patience;
}

Bank::Bank(Door& door, BankSettings settings, AccountFile account, AccountFile::Found found,
           std::unique_ptr<TimeRoute> route, RandomSource* chance)
    : door(door),
      settings(settings),
      accountName(AccountNameOf(door.record, ParseAccountKey(door.commandLine()).field)),
      accountFile(std::move(account)),
      account(std::move(found.record)),
      accountRecordNumber(found.recordNumber),
      lockPatience(DoorLockPatience(door)),
      clockRandom_(door.machine().randomDevice),
      chance_(chance ? chance : &clockRandom_),
      route_(route ? std::move(route)
                   : MakeTimeRoute(ParseTimeRouteChoice(door.commandLine()).choice, door)) {
  route_->SetLockPatience(lockPatience);
}

void Bank::FollowAccountFile() {
  if (accountFile.StillAtPath()) return;
  const std::string path = accountFile.path();
  {
    // The old file's locks and descriptor go first.
    AccountFile old = std::move(accountFile);
  }
  AccountFile now = AccountFile::Open(path, lockPatience);
  AccountFile::Found found = now.FindOrCreate(accountName, Today());
  accountFile = std::move(now);
  accountRecordNumber = found.recordNumber;
  account = found.record;
}

void Bank::ReloadAccount() {
  FollowAccountFile();
  account = accountFile.Read(accountRecordNumber);
}

void Bank::Show(std::string_view text) { door.display.PutText(text, kBare); }

void Bank::ShowAt(std::string_view text, int row, int col, int fore) {
  TextStyle style = kBare;
  style.fore = fore;
  style.row = row;
  style.col = col;
  door.display.PutText(text, style);
}

void Bank::YieldTimeSlice(double seconds) {
  // A remote caller's keys come from the line; the console's keyboard wakes
  // the field too, for the sysop's keys (in a LOCAL session it is the
  // caller's).
  Line* line = door.record.localMode == 0 ? &door.line() : nullptr;
  // The sysop's monitor shows what was written before the door goes idle.
  door.machine().console.Flush();
  door.machine().clock.WaitForInput(seconds, line, &door.machine().keyboard);
}

std::string Bank::InputField(int maxLength, int row, int col) {
  Clock& clock = door.machine().clock;
  double opened = clock.Now();
  std::string field;
  {
    const Display::SendBatch sends(door.display);
    ShowAt(std::string(static_cast<std::size_t>(maxLength), ' '), row, col, 0);
    ShowAt("", row, col, 0);
  }

  // The sysop's keys act at the field as at the framework's prompts. A chat
  // or shell started here holds the field's time: the caller is not cut off
  // for the minutes the sysop kept them away.
  auto sysop = [&](auto&& act) {
    const double before = clock.Now();
    const auto result = act();
    opened += SecondsSince(clock, before);
    if (opened >= kSecondsPerDay) opened -= kSecondsPerDay;
    return result;
  };
  long statusLook = -1;
  double elapsed = 0;  // as measured on the last idle pass
  for (;;) {
    if (elapsed > kFieldTimeout) ExitProgram();
    // Keys already waiting are taken one after another; the time slice is
    // given away only when a look found none.
    const std::string key = door.PollKey();
    if (key.empty()) {
      // The status clock, the time limit and the sysop's keys; after any of
      // them acted, look for keys again before waiting.
      if (sysop([&] { return door.WatchField(statusLook); })) continue;
      // The field's time runs from its opening whatever is typed.
      elapsed = SecondsSince(clock, opened);
      // Wake a little after the deadline, so that the next measure is past
      // it, or at the next status mark, whichever comes first.
      if (elapsed <= kFieldTimeout) {
        YieldTimeSlice(std::min(kFieldTimeout - elapsed + 0.01, door.SecondsToStatusMark()));
      }
      continue;
    }
    if (door.record.localMode != 0) {
      sysop([&] {
        door.LocalKey(key);
        return true;
      });
    }
    if (key.size() > 1) continue;  // an extended key
    const char c = key.front();
    if (c == kEnter) break;
    if (c == kBackspace) {
      if (field.empty()) continue;
      field.pop_back();
      ShowAt(std::string(field.size() + 1, ' '), row, col, 0);
      ShowAt(field, row, col, 15);
      continue;
    }
    if (static_cast<int>(field.size()) >= maxLength) continue;
    field += c;
    ShowAt(field, row, col, 15);
    if (maxLength == 1) break;
  }
  door.lastInput = field;
  return field;
}

void Bank::PauseForKey(int col) {
  constexpr std::string_view kPause = "                          Press <ANY> key to continue...";
  if (Ansi()) {
    Show(RowCursor(23) + std::string(colour::BrightRed) + std::string(kPause));
  } else {
    Show(kPause);
  }
  InputField(1, 23, col);
}

void Bank::ClearWorkArea() {
  // A plain caller's work area is the lines that follow: a line end starts
  // the next text on a line of its own.
  if (!Ansi()) {
    NewLines(1);
    return;
  }
  for (int row = 14; row <= 23; ++row) Show(RowCursor(row) + "\x1b[K");
}

void Bank::ExitProgram() { door.EndSession('N'); }

void Bank::Delay(int units) { tempora::Delay(door.machine().clock, units); }

std::int16_t Bank::RoundedAdjustment() const {
  const double rounded = std::nearbyint(SessionAdjustment);  // halves to even
  if (rounded < -32768.0 || rounded > 32767.0) throw Fault(err::Overflow, 0, "adjustment overflow");
  return static_cast<std::int16_t>(rounded);
}

JournalEntry Bank::JournalEntryFor(JournalEvent what, int amount, int wager,
                                   std::string_view game) {
  Clock& clock = door.machine().clock;
  JournalEntry entry;
  entry.date = clock.DateText();
  entry.time = clock.TimeText();
  entry.node = door.record.nodeNumber;
  entry.caller = accountName;
  entry.what = what;
  entry.amount = amount;
  entry.wager = wager;
  entry.game = game;
  entry.route = std::string(route_->Name());
  entry.balanceAfter = account.balance;
  // As the balance screen shows it, at the current minute.
  door.display.UpdateTime();
  entry.timeRemainingAfter =
      static_cast<int>(std::lround(door.record.minutesLeft + SessionAdjustment));
  return entry;
}

}  // namespace tempora
