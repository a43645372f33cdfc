#pragma once
// What the three games share on the screen: the notice for callers without
// ANSI, the wager question, and settling a play.
#include "app/games/random_source.h"
#include "app/journal.h"

namespace tempora {

class Bank;

// What a game does after the notice for a caller without ANSI.
enum class AfterNotice { WaitForEnter, Wait3Seconds };

// True for an ANSI caller. Otherwise shows the notice, waits as `after`
// says, and returns false: the game ends.
bool AnsiOnly(Bank& bank, AfterNotice after);

// Asks until the caller types a wager from 0 to the largest wager; 0 means
// the caller quits. A wager above what the BBS can take back is refused
// with a text, and gives 0 too.
int WagerPrompt(Bank& bank);

// The games' random source, reseeded from the time of day for a new play.
RandomSource& ReseededRandom(Bank& bank);

// Books the play's change of the caller's time and delivers it to the BBS
// at once, before the caller sees any of the play: a caller who hangs up
// while the race or the reels run has already won or lost. The delivered
// play goes into the journal with its wager, under the name of the game
// that `play` plays. False when the time route could not deliver it: the
// play is called off (the caller is told) and nothing of it is shown.
bool Settle(Bank& bank, void (*play)(Bank& bank), int wager, int adjustment);

}  // namespace tempora
