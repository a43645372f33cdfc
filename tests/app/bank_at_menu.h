#pragma once
// The bank started as the program starts it, up to its full menu, for the
// session tests that then run its options one at a time.
#include <memory>
#include <utility>

#include "app/account_file.h"
#include "app/bank.h"
#include "app/menu.h"
#include "app/settings.h"
#include "door/door.h"

namespace tempora::banktest {

// Names the door, runs its start-up, finds the caller's account (making it
// when new, dated the machine's today) and draws the bank's full menu; the
// bank, whose games draw from `chance` when given.
inline std::unique_ptr<Bank> StartBankAtMenu(Door& door, RandomSource* chance = nullptr) {
  door.record.doorName = "Tempora";
  door.record.doorVersion = " V1.3";
  door.DoorStartup();
  AccountFile file = AccountFile::Open("tempora.dat");
  AccountFile::Found found =
      file.FindOrCreate(door.record.userName, door.machine().clock.DateText());
  auto bank = std::make_unique<Bank>(door, ParseBankSettings(door.configTail), std::move(file),
                                     std::move(found), nullptr, chance);
  DrawFullMenu(*bank);
  return bank;
}

}  // namespace tempora::banktest
