#include "app/games/play.h"

#include <algorithm>

#include "app/bank.h"
#include "app/games/games.h"
#include "app/games/wager.h"
#include "app/settlement.h"
#include "app/transactions.h"

namespace tempora {

bool AnsiOnly(Bank& bank, AfterNotice after) {
  if (bank.Ansi()) return true;
  bank.Show(kAnsiOnlyNotice);
  if (after == AfterNotice::WaitForEnter) {
    bank.WaitForEnter();
  } else {
    bank.Delay(3);
  }
  return false;
}

int WagerPrompt(Bank& bank) {
  for (;;) {
    // The question's maximum is what the BBS can still take back, when that
    // is less than the bank's own.
    const TimeCapacity capacity = bank.Capacity();
    bank.Show(WagerQuestionText(capacity.takeable
                                    ? std::min<int>(bank.settings.MaxWager, *capacity.takeable)
                                    : bank.settings.MaxWager));
    bank.InputField(kWagerLength, kWagerRow, kWagerCol);
    const int wager = ReadAmount(bank.door.lastInput);
    if (!WagerAccepted(wager, bank.settings.MaxWager)) continue;
    // A wager the BBS could not take back if it were lost is refused as a
    // deposit would be, and the game ends.
    if (wager > 0 && !capacity.Takes(wager)) {
      ShowRefusal(bank,
                  Refusal{capacity.refusal.empty() ? BbsTakeLimitText("Wager", *capacity.takeable)
                                                   : std::string(capacity.refusal),
                          true});
      return 0;
    }
    return wager;
  }
}

RandomSource& ReseededRandom(Bank& bank) {
  RandomSource& random = bank.Random();
  random.Reseed(bank.door.machine().clock.Now());
  return random;
}

bool Settle(Bank& bank, void (*play)(Bank& bank), int wager, int adjustment) {
  const double before = bank.SessionAdjustment;
  bank.SessionAdjustment += adjustment;
  // An overflow leaves every file as it was, not even created.
  try {
    bank.RoundedAdjustment();
  } catch (const Fault&) {
    bank.SessionAdjustment = before;
    throw;
  }
  const JournalEntry entry =
      bank.JournalEntryFor(JournalEvent::Game, adjustment, wager, JournalName(play));
  const Delivery delivery =
      WithIntentLog(BankIntentPlace(bank), bank.lockPatience, [&](IntentLog& intent) {
        return WriteSettlement(bank, intent, before, std::nullopt, entry);
      });
  if (delivery == Delivery::NotDelivered) {
    // The notice replaces whatever the game had drawn so far.
    bank.ClearWorkArea();
    ShowRefusal(bank, UndeliveredRefusal());
    return false;
  }
  return true;
}

}  // namespace tempora
