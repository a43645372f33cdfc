#pragma once
// The bank's own settings: the five items that follow the framework's lines
// of the configuration file, and the multitasker they name.
#include <cstdint>
#include <string_view>

namespace tempora {

struct BankSettings {
  std::int16_t MaxBalance = 300;
  std::int16_t MaxWager = 10;
  std::int16_t MaxDepositPerDay = 60;
  std::int16_t MaxWithdrawalPerDay = 60;
  // "S" plain system, "O" OS/2, "D" DESQview, "W" Windows; as read (only its
  // first character, possibly none) until ResolveMultitasker settles it.
  char Multitasker = 'S';

  friend bool operator==(const BankSettings&, const BankSettings&) = default;
};

// The settings a LOCAL start without a configuration file runs with.
inline constexpr BankSettings kDefaultBankSettings{};

// Reads the five items from `tail` (the configuration text after the
// framework's lines): each on its own line, or several on one line separated
// by commas. Numbers are read like typed amounts; a value outside 16 bits
// throws Fault 6, a missing item Fault 62. The fifth item keeps only its first
// character (0 when it is empty).
BankSettings ParseBankSettings(std::string_view tail);

// What the multitasker probes found (major versions; 0 = absent).
struct MultitaskerProbes {
  int desqviewMajor = 0;
  int dosMajor = 7;
  int windowsMajor = 0;
};
MultitaskerProbes ProbeMultitasker();

// Upper-cases the letter; S, O, D and W stand, anything else is replaced by
// the first probe that finds something (DESQview, then an OS/2 DOS version of
// 10 or more, then Windows), or S.
char ResolveMultitasker(char letter, const MultitaskerProbes& probes);

}  // namespace tempora
