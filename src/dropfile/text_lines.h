#pragma once
// The line conventions shared by every text drop file: how a file's bytes
// become its numbered lines and how lines become a file again.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tempora {

// Leading and trailing blanks removed.
std::string_view TrimBlanks(std::string_view text);
// ASCII letters upper-cased; other bytes unchanged.
std::string UpperAscii(std::string_view text);
// The first `count` characters, or all of `text` when it is shorter (and
// the last `count` for Right), the way the BBSes' programs cut fields.
std::string_view Left(std::string_view text, std::size_t count);
std::string_view Right(std::string_view text, std::size_t count);
// `count` characters from position `from` (0-based); empty past the end.
std::string_view Mid(std::string_view text, std::size_t from,
                     std::size_t count = std::string_view::npos);

// Splits a file into exactly `lineCount` lines. A line ends at a carriage
// return, and a line feed right after it is skipped; a line feed on its own
// also ends a line, so files with Unix line ends read the same. Lines after
// `lineCount` are ignored; lines the file lacks are empty. Each line is
// trimmed unless `trim` is false.
std::vector<std::string> SplitLines(std::string_view bytes, std::size_t lineCount,
                                    bool trim = true);

// The line end a file was written with: a line feed alone when its first
// line ends in one (the BBSes that start native doors write those),
// otherwise carriage return and line feed (also for a file of one line).
std::string_view LineEndOf(std::string_view bytes);

// Every line followed by `lineEnd` (carriage return and line feed unless
// the file was read with another).
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n");

}  // namespace tempora
