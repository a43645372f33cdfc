#pragma once
// The main menu: the picture, the prompt with the time remaining, the
// out-of-time test, the dispatch of one option, and the pause after it.
#include <string_view>

namespace tempora {

class Bank;

// The menu's display files, opened by name in the door's own directory.
namespace menu_file {
inline constexpr std::string_view MainAnsi = "main.ans";
inline constexpr std::string_view MainPlain = "main.bbs";
inline constexpr std::string_view PayoffAnsi = "payoff.ans";
inline constexpr std::string_view PayoffPlain = "payoff.bbs";
}  // namespace menu_file

// Draws the full menu, then runs options until the session ends. Never
// returns normally.
[[noreturn]] void RunMenu(Bank& bank);

void DrawFullMenu(Bank& bank);

}  // namespace tempora
