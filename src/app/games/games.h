#pragma once
// The three games of the menu. Each stakes minutes of the caller's time
// remaining today (never banked minutes) through the bank's session
// adjustment, and settles each play before it is shown (settlement.h: the
// intent, the time route, the journal). Games() is the one list of them:
// the menu offers its letters and the journal names each play by its row.
#include <span>
#include <string_view>

namespace tempora {

class Bank;

// The slot machine's art, a display file of the door directory.
inline constexpr std::string_view kSlotArt = "slotmach.ans";

void PlayRace(Bank& bank);
void PlaySlots(Bank& bank);
void PlayNumbers(Bank& bank);

struct RegisteredGame {
  char menuLetter;               // upper case; the caller may type either
  std::string_view journalName;  // the event's word in the journal
  void (*play)(Bank& bank);
};

std::span<const RegisteredGame> Games();

// The journal name of the game that `play` plays.
std::string_view JournalName(void (*play)(Bank& bank));

}  // namespace tempora
