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

class Bank {
 public:
  // Without a route of its own the bank takes the one the door's command
  // line names (time_route_choice.h).
  Bank(Door& door, BankSettings settings, AccountFile account, AccountFile::Found found,
       std::unique_ptr<TimeRoute> route = nullptr);

  Door& door;
  BankSettings settings;

  // The caller's account, kept in memory for the whole run.
  AccountFile accountFile;
  AccountRecord account;
  int accountRecordNumber = 0;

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
  // device before each play; a test points randomOverride at a sequence of
  // its own.
  ClockSeededRandom clockRandom;
  RandomSource* randomOverride = nullptr;
  RandomSource& Random() { return randomOverride ? *randomOverride : clockRandom; }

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
  // is the result and is left in door.LastInput. Ends the program 180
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
  TimeRoute& route() { return *route_; }
  // What the BBS can still take and give this session.
  TimeCapacity Capacity() const { return route_->Capacity(ReportedAdjustment); }
  // Delivers the change of SessionAdjustment since the last delivery through
  // the route. `alongside` writes what else holds the change (the account
  // record) after the route has prepared the delivery and before it hands
  // it over. NotDelivered: the route could not deliver it and the session
  // goes on; SessionAdjustment is back at `adjustmentBefore`, as it is when
  // a Fault leaves.
  Delivery DeliverAdjustment(double adjustmentBefore, const std::function<void()>& alongside = {});
  // SessionAdjustment rounded as reported; throws Fault 6 beyond 16 bits.
  std::int16_t RoundedAdjustment() const;

  // Appends the line of an accepted transaction or a settled play to the
  // journal in the door's directory: `amount` the minutes moved (a game's
  // change of the caller's time), `wager` a game's stake. The journal is the
  // sysop's record beside the door, which never reads it: a journal that
  // cannot be written gets a note on standard error and the session goes on
  // with the transaction standing.
  // `game`: a game's journal name, for JournalEvent::Game.
  void Journal(JournalEvent what, int amount, int wager = 0, std::string_view game = {});

  // The framework's "Press <ENTER> to Continue" prompt.
  void WaitForEnter() { door.WaitForEnter(); }
  // About `units` seconds (18 timer ticks each) of waiting.
  void Delay(int units);

  std::string Today() { return door.machine().clock.DateText(); }

 private:
  std::unique_ptr<TimeRoute> route_;
};

}  // namespace tempora
