#pragma once
// The three games of the menu: options "R", "S" and "L". Each stakes minutes
// of the caller's time remaining today (never banked minutes) through the
// bank's session adjustment, and reports the change to the exchange file.
namespace tempora {

class Bank;

void PlayRace(Bank& bank);
void PlaySlots(Bank& bank);
void PlayNumbers(Bank& bank);

}  // namespace tempora
