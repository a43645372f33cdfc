// Stand-ins until the games land; the options do nothing meanwhile.
#include "app/games/games.h"

namespace tempora {

void PlayRace(Bank&) {}
void PlaySlots(Bank&) {}
void PlayNumbers(Bank&) {}

}  // namespace tempora
