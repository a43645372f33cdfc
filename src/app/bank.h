#pragma once
// The bank's session: what every menu option works with. The door and its
// session record, the bank's settings, the caller's account, the menu's ANSI
// switch and time-left snapshot, the session adjustment and the part of it
// already reported; plus the few operations all options share (output, the
// input field, the pause, the way out).
//
// Screen layout for ANSI callers: the menu picture holds rows 1 to 13; the
// bank writes only into rows 14 to 23, each text starting with the cursor
// sequence of its row (RowCursor) followed by one of the colours below.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/account_file.h"
#include "app/account_record.h"
#include "app/ansi_codes.h"
#include "app/games/random_source.h"
#include "app/journal.h"
#include "app/read_amount.h"
#include "app/settings.h"
#include "app/time_route.h"
#include "display/number_text.h"
#include "door/door.h"

namespace tempora {

// Seconds a door waits for a lock of one of the bank's files before it gives
// up: far longer than any node holds one, short enough that a caller is not
// left at a silent screen for long.
inline constexpr double kLockWaitLimit = 30;
// The one line a caller gets when the bank gives up waiting.
inline constexpr std::string_view kBankBusyText =
    "The bank is busy on another node. Please try again later.";

// How the door's bank waits for the locks of its files: it looks at the
// caller's line meanwhile (a hang-up ends the session as usual) and gives up
// after `limitSeconds` on the session's clock with a note for the sysop, one
// line for the caller (when `tellCaller`), and Fault 70, which takes the
// error end.
LockPatience DoorLockPatience(Door& door, double limitSeconds = kLockWaitLimit,
                              bool tellCaller = true);

class Bank {
 public:
  // Without a route of its own the bank takes the one the door's command
  // line names (time_route_choice.h).
  // The games draw from `chance` when given (a test's own sequence), else
  // from the clock-seeded source.
  Bank(Door& door, BankSettings settings, AccountFile account, AccountFile::Found found,
       std::unique_ptr<TimeRoute> route = nullptr, RandomSource* chance = nullptr);
  // It stands for the one caller's session on its door: never copied.
  Bank(const Bank&) = delete;
  Bank& operator=(const Bank&) = delete;

  Door& door;
  BankSettings settings;
  // What names the caller's account in the account file and the journal:
  // the drop-file field /KEY= chooses (account_key.h).
  std::string accountName;

  // The caller's account: the record as last read or written. Every change
  // reads it again under its lock (another node may have changed it).
  AccountFile accountFile;
  AccountRecord account;
  int accountRecordNumber = 0;
  LockPatience lockPatience;

  // Makes sure accountFile is the file at its path now: one removed or
  // replaced since it was opened is given up, and the file there now opened
  // (created when missing, as at start-up) and the caller's record found in
  // it. Then reads the caller's record as stored into `account`.
  void ReloadAccount();
  void FollowAccountFile();

  // The menu's copy of ansiAvailable, taken when the full menu is drawn.
  Flag ansi = 0;
  bool Ansi() const { return ansi != 0; }
  // minutesLeft as the menu last copied it, recomputed for the current
  // minute when it was copied.
  double timeLeftSnapshot = 0;

  // Minutes the bank has moved this run (positive: more time for the caller)
  // and the part of them already delivered to the BBS by the time route.
  double SessionAdjustment = 0;
  std::int16_t ReportedAdjustment = 0;

  // The games' chance, reseeded from the clock and the machine's random
  // device before each play.
  RandomSource& Random() { return *chance_; }

  // The time remaining as the menu sees it: snapshot plus adjustment.
  double TimeRemaining() const { return timeLeftSnapshot + SessionAdjustment; }
  void TakeTimeLeftSnapshot() {
    door.display.UpdateTime();
    timeLeftSnapshot = door.record.minutesLeft;
  }

  // PutText with every option at zero: the text carries its own cursor and
  // colour sequences.
  void Show(std::string_view text);
  // PutText at row, col in foreground `fore`, every other option zero.
  void ShowAt(std::string_view text, int row, int col, int fore);
  void NewLines(int count) { door.display.NewLines(count); }

  // Reads one answer: echoes at row, col, up to maxLength characters,
  // finished by Enter (or by the first key when maxLength is 1). The answer
  // is the result and is left in door.lastInput. Ends the program 180
  // seconds after it opened. While it waits it keeps the status clock and
  // the time limit and hears the sysop's keys, as the framework's prompts do.
  std::string InputField(int maxLength, int row, int col);
  // The pause between options: a prompt on row 23 and a one-key field at
  // `col`.
  void PauseForKey(int col);
  // Clears rows 14 to 23 (one cursor sequence and clear-to-end-of-line
  // each); a plain caller gets a line end instead.
  void ClearWorkArea();
  // Ends the session without farewell texts. Never returns.
  [[noreturn]] void ExitProgram();
  // Gives idle time away until the line or keyboard may have input or
  // `seconds` have passed.
  void YieldTimeSlice(double seconds);

  // Where the caller's time goes.
  TimeRoute& route() const { return *route_; }
  // What the BBS can still take and give this session.
  TimeCapacity Capacity() const { return route_->Capacity(ReportedAdjustment); }
  // The change of SessionAdjustment since the last delivery goes through
  // the route together with the account record and the journal line as one
  // step: see settlement.h.
  // SessionAdjustment rounded as reported; throws Fault 6 beyond 16 bits.
  std::int16_t RoundedAdjustment() const;

  // The journal line of an accepted transaction or a settled play, with the
  // account and the adjustment as they are now: `amount` the minutes moved
  // (a game's change of the caller's time), `wager` a game's stake, `game` a
  // game's journal name, for JournalEvent::Game. It goes to the journal as
  // part of the change (settlement.h).
  JournalEntry JournalEntryFor(JournalEvent what, int amount, int wager = 0,
                               std::string_view game = {});

  // The framework's "Press <ENTER> to Continue" prompt.
  void WaitForEnter() { door.WaitForEnter(); }
  // About `units` seconds (18 timer ticks each) of waiting.
  void Delay(int units);

  std::string Today() { return door.machine().clock.DateText(); }

 private:
  ClockSeededRandom clockRandom_;
  RandomSource* chance_;
  std::unique_ptr<TimeRoute> route_;
};

}  // namespace tempora
