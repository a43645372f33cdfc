#include "app/tempora.h"

#include <utility>

#include "app/account_file.h"
#include "app/bank.h"
#include "app/menu.h"
#include "app/settings.h"

namespace tempora {

namespace {

constexpr std::string_view kAccountFileName = "tempora.dat";

// A LOCAL start names no configuration file when "LOCAL" is the first word of
// the command line; the bank then runs on its built-in settings.
bool NoConfigurationPath(const Door& door) {
  if (door.startedLocal == 0) return false;
  std::string_view line = door.commandLine();
  const auto start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return true;
  line.remove_prefix(start);
  const std::string_view word = line.substr(0, line.find(' '));
  if (word.size() != 5) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != "LOCAL"[i]) return false;
  }
  return true;
}

BankSettings ReadBankSettings(const Door& door) {
  BankSettings settings =
      NoConfigurationPath(door) ? kDefaultBankSettings : ParseBankSettings(door.configTail);
  settings.Multitasker = ResolveMultitasker(settings.Multitasker, ProbeMultitasker());
  return settings;
}

[[noreturn]] void RunBank(Door& door) {
  const BankSettings settings = ReadBankSettings(door);
  AccountFile file = AccountFile::Open(std::string(kAccountFileName));
  AccountFile::Found found =
      file.FindOrCreate(door.record.userName, door.machine().clock.DateText());
  Bank bank(door, settings, std::move(file), std::move(found));
  RunMenu(bank);
}

}  // namespace

int RunTempora(Machine machine, std::string commandLine) {
  Door door(std::move(machine), std::move(commandLine));
  door.record.doorName = "Tempora";
  door.record.doorVersion = " V1.3";
  try {
    door.DoorStartup();
    // From here every failure of the bank ends the program through the error
    // report, with location 0.
    door.Trap(0, [&] { RunBank(door); });
  } catch (const SessionEnd& end) {
    return end.exitCode;
  }
  return 0;
}

}  // namespace tempora
