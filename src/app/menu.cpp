#include "app/menu.h"

#include <string>
#include <string_view>

#include "app/bank.h"
#include "app/games/games.h"
#include "app/screens.h"
#include "app/transactions.h"

namespace tempora {

namespace {

using Action = void (*)(Bank&);

struct MenuOption {
  char letter;
  Action action;
};

// The bank's own options; the games' letters come from Games().
constexpr MenuOption kOptions[] = {
    {'Q', [](Bank& bank) { bank.ExitProgram(); }},
    {'B', ShowBalance},
    {'M', ShowLimits},
    {'D', Deposit},
    {'W', Withdraw},
    {'T', ShowTopTen},
};

constexpr int kPromptRow = 14;
constexpr int kPromptCol = 33;
constexpr int kPauseCol = 79;
constexpr int kPayoffPauseCol = 57;

void ShowPrompt(Bank& bank) {
  bank.TakeTimeLeftSnapshot();
  const std::string number = NumText(bank.TimeRemaining());
  if (bank.Ansi()) {
    bank.Show(RowCursor(kPromptRow) + std::string(colour::BrightYellow) + "Time-Rem:" + number +
              std::string(colour::BrightGreen) + "-----Enter Option: ");
  } else {
    bank.Show("Time-Rem:" + number + "-----Enter Option: ");
  }
}

// The time is checked after the option is typed, never while the caller
// waits: fewer than 1 minute remaining, or fewer than 2 by the session's own
// count, ends the program.
void EndIfOutOfTime(Bank& bank) {
  bank.TakeTimeLeftSnapshot();
  if (bank.TimeRemaining() < 1 || bank.timeLeftSnapshot < 2) {
    constexpr std::string_view kOutOfTime = "You have exhausted on-line time for today!";
    if (bank.Ansi()) {
      bank.Show(RowCursor(15) + std::string(colour::BrightRed) + std::string(kOutOfTime));
    } else {
      // A plain caller gets the notice on a line of its own, without the
      // sequences a terminal without ANSI would show as text.
      bank.NewLines(1);
      bank.Show(kOutOfTime);
    }
    bank.ExitProgram();
  }
}

// A bank option's action or a game's play; null for a letter that is none.
Action ActionFor(char option) {
  for (const MenuOption& entry : kOptions) {
    if (entry.letter == option) return entry.action;
  }
  for (const RegisteredGame& game : Games()) {
    if (game.menuLetter == option) return game.play;
  }
  return nullptr;
}

char TypedOption(const std::string& typed) {
  if (typed.empty()) return 0;
  const char c = typed.front();
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void ShowPayoff(Bank& bank) {
  bank.door.ShowRawFile(bank.Ansi() ? menu_file::PayoffAnsi : menu_file::PayoffPlain);
  bank.PauseForKey(kPayoffPauseCol);
}

}  // namespace

void DrawFullMenu(Bank& bank) {
  bank.ansi = bank.door.record.ansiAvailable;
  bank.door.record.ansiActive = bank.ansi;
  bank.door.display.ClearScreen(0);
  if (bank.Ansi()) {
    bank.door.ShowRawFile(menu_file::MainAnsi);
  } else {
    bank.door.ShowTextFile(menu_file::MainPlain);
  }
}

void RunMenu(Bank& bank) {
  DrawFullMenu(bank);
  for (;;) {
    ShowPrompt(bank);
    const std::string typed = bank.InputField(1, kPromptRow, kPromptCol);
    EndIfOutOfTime(bank);
    const char option = TypedOption(typed);
    if (option == '?') {
      ShowPayoff(bank);
      DrawFullMenu(bank);
      continue;
    }
    if (const Action action = ActionFor(option)) action(bank);
    if (!bank.Ansi()) bank.NewLines(2);
    bank.PauseForKey(kPauseCol);
    if (bank.Ansi()) {
      bank.ClearWorkArea();
    } else {
      DrawFullMenu(bank);
    }
  }
}

}  // namespace tempora
