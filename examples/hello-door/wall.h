#pragma once
// The wall: a one-liner door. The caller reads the last lines written on it
// and may add one of their own; a line written earns the caller a minute.
#include <kit/door_kit.h>

#include <string>
#include <string_view>
#include <vector>

namespace hello {

inline constexpr std::string_view kWallFile = "wall.txt";
inline constexpr std::size_t kShownLines = 10;
inline constexpr int kLineLength = 60;

// The last `count` lines of a wall file's text, without their line ends and
// with any control character taken out (the file may hold anything, and a
// terminal's escape sequence must not reach the caller).
std::vector<std::string> LastLines(std::string_view text, std::size_t count);

// The line the wall keeps for a caller's words.
std::string WallLine(std::string_view name, std::string_view words);

// One caller's visit, in the door's directory.
void RunWall(tempora::kit::Session& session);

}  // namespace hello
