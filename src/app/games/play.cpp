#include "app/games/play.h"

#include "app/bank.h"
#include "app/games/games.h"
#include "app/games/wager.h"
#include "app/settlement.h"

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
    bank.Show(WagerQuestionText(bank.settings.MaxWager));
    const int wager = ReadAmount(bank.InputField(kWagerLength, kWagerRow, kWagerCol));
    if (WagerAccepted(wager, bank.settings.MaxWager)) return wager;
  }
}

RandomSource& ReseededRandom(Bank& bank) {
  RandomSource& random = bank.Random();
  random.Reseed(bank.door.machine().clock.Now());
  return random;
}

void Settle(Bank& bank, void (*play)(Bank& bank), int wager, int adjustment) {
  // An overflow leaves every file as it was, not even created.
  const double adjustmentBefore = bank.SessionAdjustment;
  bank.SessionAdjustment += adjustment;
  try {
    bank.RoundedAdjustment();
    IntentLog intent = OpenIntentLog(bank);
    ExchangeReport report = bank.OpenExchangeReport();
    WriteSettlement(bank, intent, report, std::nullopt,
                    bank.JournalEntryFor(JournalEvent::Game, adjustment, wager, JournalName(play)));
  } catch (const Fault&) {
    bank.SessionAdjustment = adjustmentBefore;
    throw;
  }
}

}  // namespace tempora
