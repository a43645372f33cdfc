#pragma once
// The door's command line: the program's arguments joined by single blanks.
// Keywords match without regard to case; paths keep theirs.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tempora {

struct DoorOptions {
  // The first word (case kept), or empty when the command line is blank.
  std::string configPath;
  bool local = false;  // "LOCAL" as a word of its own
  std::int16_t irqNumber = 0;
  bool useFossil = false;  // "/FD"
  bool utf8 = false;       // "/UTF8": the caller's terminal speaks UTF-8

  friend bool operator==(const DoorOptions&, const DoorOptions&) = default;
};

// Reads the options. The interrupt line: when the line holds a "/" or a "*",
// "%IRQ%" takes the IRQ environment variable, otherwise the number in the
// two characters after the first "/" counts ("*" alone names none: 0).
// Throws Fault(err::Overflow, 3) for a number beyond 16 bits.
DoorOptions ParseDoorOptions(std::string_view commandLine,
                             const std::function<std::string(std::string_view)>& environment);

// True when `word` (upper case) stands in `commandLine` as a blank-separated
// word of its own, in any case.
bool HasWord(std::string_view commandLine, std::string_view word);

// The text after `keyword` (upper case, such as "/SOCKET=") up to the next
// blank, for the first word that begins with it in any case; nullopt when no
// word does.
std::optional<std::string> OptionValue(std::string_view commandLine, std::string_view keyword);

// How an option's word is written.
enum class OptionShape {
  Word,    // the name alone: "/FD"
  Number,  // the name, then one or more digits: "/5"
  Value,   // the name, then its value: "/SOCKET=3"
};

// One option the door knows. Names are upper case; words match in any case.
struct KnownOption {
  std::string_view name;
  OptionShape shape;
  // How the list of options in a refusal shows it; empty for a spelling that
  // the list need not repeat.
  std::string_view shown;
};

// Every option of the door's command line, in the order a refusal lists them.
std::span<const KnownOption> KnownOptions();

// Why the door cannot start on `commandLine`: the first word after the
// configuration path that no known option matches, named, with the list of
// options (one line, no line end). Empty when every word is known.
std::string UnknownOptionRefusal(std::string_view commandLine);

// Joins the program's arguments (argv[1..]) with single blanks.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace tempora
