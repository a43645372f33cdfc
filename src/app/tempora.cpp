#include "app/tempora.h"

#include <utility>

#include "app/account_file.h"
#include "app/account_key.h"
#include "app/bank.h"
#include "app/intent_record.h"
#include "app/menu.h"
#include "app/settings.h"
#include "app/settlement.h"
#include "app/time_route_choice.h"
#include "display/error_report.h"
#include "door/command_line.h"
#include "door/locations.h"
#include "door/output_pace.h"
#include "dropfile/text_lines.h"
#include "machine/fault.h"
#include "machine/sysop_note.h"

namespace tempora {

namespace {

BankSettings ReadBankSettings(const Door& door) {
  // A LOCAL start with no configuration path before "LOCAL" runs on the
  // built-in settings.
  BankSettings settings =
      door.configFileRead
          ? ParseBankSettings(door.configTail, {door.configPath, door.configTailLine})
          : kDefaultBankSettings;
  settings.Multitasker = ResolveMultitasker(settings.Multitasker, ProbeMultitasker());
  return settings;
}

[[noreturn]] void RunBank(Door& door) {
  const BankSettings settings = ReadBankSettings(door);
  std::unique_ptr<TimeRoute> route =
      MakeTimeRoute(ParseTimeRouteChoice(door.commandLine()).choice, door);
  RecoverForSession(door, *route);
  AccountFile file = AccountFile::Open(std::string(kAccountFileName), DoorLockPatience(door));
  const AccountKeyField key = ParseAccountKey(door.commandLine()).field;
  if (key == AccountKeyField::Alias && TrimBlanks(door.record.alias).empty()) {
    SysopNote("/KEY=ALIAS: the drop file gives no alias; the account is the user name's");
  }
  AccountFile::Found found =
      file.FindOrCreate(AccountNameOf(door.record, key), door.machine().clock.DateText());
  Bank bank(door, settings, std::move(file), std::move(found), std::move(route));
  RunMenu(bank);
}

}  // namespace

std::string CommandLineRefusal(std::string_view commandLine) {
  for (const std::string& refusal :
       {UnknownOptionRefusal(commandLine), ParseTimeRouteChoice(commandLine).error,
        ParsePace(commandLine).error, ParseAccountKey(commandLine).error}) {
    if (!refusal.empty()) return refusal;
  }
  return {};
}

void RecordRefusal(std::string_view refusal, Clock& clock) {
  SystemLogNote(refusal);
  AppendErrorLog(err::IllegalFunctionCall, loc::kCommandLine, clock);
}

int RunTempora(Machine machine, std::string commandLine) {
  // A mistyped option, a route the door does not know, a pace that names no
  // speed or a /KEY= that names no field would leave the sysop guessing why
  // the door ignored it, where the caller's time went, why the games run at a
  // speed nobody chose or whose account the minutes went to: the session
  // does not start.
  if (const std::string refusal = CommandLineRefusal(commandLine); !refusal.empty()) {
    machine.console.Write("tempora: " + refusal + "\r\n");
    machine.console.Flush();
    RecordRefusal(refusal, machine.clock);
    return kRefusedExit;
  }
  Door door(std::move(machine), std::move(commandLine));
  door.record.doorName = kDoorName;
  door.record.doorVersion = kDoorVersion;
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
