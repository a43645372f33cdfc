#pragma once
// The bank's own settings: the five items that follow the framework's lines
// of the configuration file, and the multitasker they name.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The five settings as messages name them, in file order.
inline constexpr std::array<std::string_view, 5> kBankSettingNames = {
    "maximum balance", "maximum wager", "deposits per day", "withdrawals per day", "multitasker"};

// One item of the settings as the file holds it: its text (trimmed) and the
// line of the tail it stands on (1-based).
struct SettingItem {
  std::string_view text;
  int line = 0;
};

// The items of `tail` in file order: each on its own line, or several on one
// line separated by commas.
std::vector<SettingItem> BankSettingItems(std::string_view tail);

// Where the tail stands, for messages that name the file, line and value.
struct SettingsPlace {
  std::string_view file;  // empty: the messages name no file
  int firstLine = 1;      // the configuration line the tail begins on
};

// Reads the five items from `tail` (the configuration text after the
// framework's lines). Numbers are read like typed amounts; a value outside
// 16 bits throws Fault 6, a missing item Fault 62, each naming the file, the
// line and the value. The fifth item keeps only its first character (0 when
// it is empty).
BankSettings ParseBankSettings(std::string_view tail, const SettingsPlace& place = {});

// Why a number setting's text surely does not say what the sysop meant,
// although a session reads it (as the number it begins with, 0 when none):
// no digits at all ("ten"), or text after the number ("6O"). Empty when the
// text is a plain number.
std::string SettingTypo(std::string_view text);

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
