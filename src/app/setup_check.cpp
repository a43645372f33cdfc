/*
 * Walks through the start of a session without running one and tells what it would find.
 * CheckSetup drives the steps in order, since each feeds the next: the command line gives the
 * configuration path, the configuration names the drop file, and the session record filled from
 * that serves the account key, the route and the file checks. The steps share one Report: lines
 * and headings reach the output at once, while problems and notes wait for Finish, which prints
 * them last and turns the problem count into the exit status. A Fault from the configuration, a
 * number or the drop file becomes a problem, so that one run can show several.
 */
#include "app/setup_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "app/account_key.h"
#include "app/account_record.h"
#include "app/exchange_route.h"
#include "app/games/games.h"
#include "app/intent_record.h"
#include "app/journal.h"
#include "app/menu.h"
#include "app/settings.h"
#include "app/settlement.h"
#include "app/tempora.h"
#include "app/time_route_choice.h"
#include "display/error_report.h"
#include "door/command_line.h"
#include "door/configuration.h"
#include "door/locations.h"
#include "dropfile/drop_file.h"
#include "dropfile/drop_file_io.h"
#include "dropfile/number_text.h"
#include "dropfile/sbbs_readback.h"
#include "dropfile/text_lines.h"
#include "machine/fault.h"
#include "machine/paths.h"

namespace tempora {
namespace {

// A missing display file costs only a note, and CheckFiles also looks for it in the fallback
// directory; the door's own files below are looked for in the door directory alone.
constexpr auto kDisplayFiles =
    std::to_array<std::string_view>({menu_file::MainAnsi, menu_file::MainPlain,
                                     menu_file::PayoffAnsi, menu_file::PayoffPlain, kSlotArt});
// The door's own files, in the door directory.
constexpr auto kDoorFiles = std::to_array<std::string_view>(
    {kAccountFileName, kJournalFileName, kErrorLogName, kIntentFileName, kIntentDirectoryName});

// Holds the caller's string by reference, so that string must outlive it. problems_ counts the
// "problem: " entries of findings_, which keeps both kinds in the order they were found.
class Report {
 public:
  explicit Report(std::string& out) : out_(out) {}
  void Line(std::string_view label, std::string_view value) {
    std::string padded(label);
    // At least one blank always follows the label: 10 characters are padded to 28, but a label of
    // 30 grows to 31 instead of being cut.
    padded.resize(std::max<std::size_t>(padded.size() + 1, 28), ' ');
    out_.append("  ").append(padded).append(value) += '\n';
  }
  void Heading(std::string_view text) { out_.append(text) += '\n'; }
  void Problem(std::string_view text) {
    findings_.push_back("problem: " + std::string(text));
    ++problems_;
  }
  void Note(std::string_view text) { findings_.push_back("note: " + std::string(text)); }
  // To be called once, after the last check: findings_ is not emptied. One problem and two notes
  // end the text with "a session would fail (1 problem, 2 notes)" and return 1; notes alone still
  // return 0.
  int Finish() {
    for (const std::string& finding : findings_) out_.append(finding) += '\n';
    const std::size_t notes = findings_.size() - static_cast<std::size_t>(problems_);
    out_.append(problems_ == 0 ? "a session would run" : "a session would fail")
        .append(" (")
        .append(std::to_string(problems_))
        .append(problems_ == 1 ? " problem, " : " problems, ")
        .append(std::to_string(notes))
        .append(notes == 1 ? " note)\n" : " notes)\n");
    return problems_ == 0 ? 0 : 1;
  }

 private:
  std::string& out_;
  std::vector<std::string> findings_;
  int problems_ = 0;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// True for directories as well as files. Any failure of stat counts as absent, so a dangling link
// or a path behind an unsearchable directory does too.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Why the door's user cannot make or replace files in `dir`; empty when it can.
std::string UnwritableDirectory(const std::string& dir) {
  // Asked before access, which fails for a missing directory too, so that the two reasons stay
  // apart.
  if (!Exists(dir)) return "is missing";
  // Making or replacing an entry takes both write and search permission on the directory.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "is not writable by this user";
  return {};
}

// What the settings read as, and the notes on readings that are surely typos.
void CheckSettings(Report& report, const std::string& file, const ConfigurationLines& config) {
  const std::vector<SettingItem> items = BankSettingItems(config.tail);
  // Runs over the names, not the items found, so that each missing setting gets its own problem;
  // items beyond the fifth are ignored.
  for (std::size_t i = 0; i < kBankSettingNames.size(); ++i) {
    if (i >= items.size()) {
      report.Problem(file + ": " + std::string(kBankSettingNames[i]) +
                     " missing: the configuration ends before its 5 settings (error 62)");
      continue;
    }
    const SettingItem& item = items[i];
    const std::string name(kBankSettingNames[i]);
    const std::string line = "line " + std::to_string(config.tailFirstLine + item.line - 1);
    const std::string label = line + " " + name;
    const std::string where = file + " " + line;
    // The last setting is a letter, so it must leave the loop before the number parsing below.
    if (i + 1 == kBankSettingNames.size()) {
      const char letter = item.text.empty() ? '\0' : item.text.front();
      report.Line(label, Quoted(item.text));
      // Default probes (no DESQview, DOS 7, no Windows) find nothing, so a letter outside the four
      // resolves to S. "w" becomes W on both sides and passes; "X" becomes S against X and is
      // noted. A real session probes the machine and may settle on another letter.
      if (ResolveMultitasker(letter, {}) != UpperAscii(std::string(1, letter)).front())
        report.Note(where + ": multitasker " + Quoted(item.text) +
                    " is none of S, O, D, W: a session takes S");
      continue;
    }
    // Caught per item, so a value such as 40000 is reported and the settings after it are still
    // checked.
    try {
      const std::int16_t value = RoundToInt16(ParseNumber(item.text), 0);
      report.Line(label, std::to_string(value));
      // Text like "6O" is a note, not a problem, because a session still runs with 6. As a maximum
      // wager, "ten" reads as 0 and adds the remark about the games; a plain "0" is no typo and
      // gets no note.
      if (const std::string typo = SettingTypo(item.text); !typo.empty()) {
        // A maximum wager of 0 refuses every stake.
        const bool closesGames = i == 1 && value == 0;
        report.Note(where + ": " + name + " " + Quoted(item.text) + ": " + typo +
                    "; a session reads it as " + std::to_string(value) +
                    (closesGames ? ", which closes the games" : ""));
      }
    } catch (const Fault&) {
      report.Line(label, Quoted(item.text) + " out of range");
      report.Problem(where + ": " + name + " " + Quoted(item.text) +
                     ": number out of range (-32768..32767): a session ends with error 6");
    }
  }
}

// The none, exec and sbbs routes are finished inside the switch; only exchange breaks out of it,
// to the directory check below.
void CheckRoute(Report& report, const TimeRouteChoice& choice, const SessionRecord& record,
                bool local) {
  switch (choice.kind) {
    case TimeRouteKind::None:
      report.Line("time route", "none: the caller's time goes nowhere");
      return;
    case TimeRouteKind::Exec: {
      report.Line("time route", "exec: runs " + choice.program + " after every change");
      if (::access(choice.program.c_str(), X_OK) != 0)
        report.Problem("/TIME=EXEC:" + choice.program +
                       ": no program this user can run: every change is taken back");
      return;
    }
    case TimeRouteKind::Sbbs: {
      const SbbsTimeCarrier carrier = SbbsTimeCarrierFor(record.dropFileKind);
      if (carrier == SbbsTimeCarrier::DoorSysCredits) {
        report.Line("time route", "sbbs: DOOR.SYS line 42, rewritten after every change");
      } else if (carrier == SbbsTimeCarrier::ModUserDat) {
        const std::string modUser = DirectoryOf(HostPath(record.dropFilePath)) + "/MODUSER.DAT";
        report.Line("time route", "sbbs: writes " + modUser);
      } else {
        report.Line("time route", "sbbs: nothing this drop-file kind can carry");
        report.Note(
            "/TIME=SBBS: this drop-file kind carries no time back: no minute is "
            "given or taken");
      }
      return;
    }
    case TimeRouteKind::Exchange:
      break;
  }
  // A LOCAL start reads no drop file that could supply the main directory, which is why the
  // problem below suggests /NWORK when that option is absent.
  const std::string exchange = ExchangePathFor(choice.nworkDir, record.mainDirPath);
  report.Line("time route", "exchange: adds to " + exchange);
  const std::string dir = DirectoryOf(exchange);
  if (const std::string why = UnwritableDirectory(dir); !why.empty()) {
    // A missing directory is announced as error 76, one that exists but refuses writing as error
    // 75.
    report.Problem("exchange directory " + dir + " " + why +
                   ": the first change of the caller's time ends the session (error " +
                   (Exists(dir) ? "75" : "76") + ")" +
                   (local && !choice.nworkDir ? "; give /NWORK=dir" : ""));
  }
}

void CheckFiles(Report& report, const SessionRecord& record, bool local,
                const std::string& fallback) {
  report.Heading("files");
  // A LOCAL start has no drop file to write back, and a kind without a writer leaves its file
  // alone, so neither needs a writable directory here.
  if (!local && HasWriter(record.dropFileKind)) {
    const std::string drop = HostPath(record.dropFilePath);
    report.Line("drop file", drop + " (written back at the end)");
    const std::string dir = DirectoryOf(drop);
    if (const std::string why = UnwritableDirectory(dir); !why.empty())
      report.Problem("drop file directory " + dir + " " + why +
                     ": the drop file cannot be written back (error 75)");
  }
  char cwd[4096];
  // getcwd returns null when the path does not fit or cannot be found. The "." then serves for
  // display only; the checks below use relative paths and do not depend on it.
  const std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  report.Line("door directory", here);
  if (const std::string why = UnwritableDirectory("."); !why.empty())
    report.Problem("door directory " + here + " " + why +
                   ": tempora.dat cannot be written (error 75)");
  for (std::string_view name : kDoorFiles) {
    const std::string path(name);
    // A file that does not exist yet is no problem: the directory check above already tells
    // whether it can be made.
    if (Exists(path) && ::access(path.c_str(), W_OK) != 0)
      report.Problem(here + "/" + path + " is not writable by this user (error 75)");
  }
  for (std::string_view name : kDisplayFiles) {
    const std::string path(name);
    // Stays empty without a fallback; joining anyway would look for "/" plus the name in the root
    // directory.
    const std::string shared = fallback.empty() ? std::string() : fallback + "/" + path;
    // The door directory's copy wins over the shared one.
    if (Exists(path)) {
      report.Line(path, "door directory");
    } else if (!shared.empty() && Exists(shared)) {
      report.Line(path, shared);
    } else {
      report.Line(path, "missing");
      report.Note("display file " + path + " is neither in the door directory nor in " +
                  (fallback.empty() ? std::string("an installed share directory") : fallback) +
                  ": the caller gets \"File not found!\" there");
    }
  }
}

// The configuration file as a session reads it, what it says and every
// problem with it; false when it could not be read.
bool CheckConfiguration(Report& report, const SetupCheckInputs& inputs,
                        const std::string& configPath, bool local, ConfigurationLines& config) {
  // Without a path both cases return false, but only a remote session has a problem. The LOCAL
  // text is a literal and must be kept in step with kDefaultBankSettings.
  if (configPath.empty()) {
    if (local) {
      report.Line("settings", "built in: 300, 10, 60, 60, S");
    } else {
      report.Problem("no configuration file on the command line");
    }
    return false;
  }
  report.Heading("configuration " + configPath);
  try {
    // Reading and parsing share one catch; config is assigned only when both succeed, so after a
    // Fault it is as the caller passed it.
    const std::string bytes = ReadFileBytes(configPath, loc::kConfiguration);
    config = ParseConfiguration(bytes, inputs.environment, loc::kConfiguration, configPath);
  } catch (const Fault& fault) {
    report.Problem(std::string(fault.what()) + " (error " + std::to_string(fault.errorNumber()) +
                   ")");
    return false;
  }
  report.Line("line 1 drop file", config.dropFilePath);
  report.Line("line 2 BBS", config.bbsName);
  report.Line("lines 3-4 sysop", config.sysopFirstName + " " + config.sysopLastName);
  CheckSettings(report, configPath, config);
  return true;
}

// The caller as the drop file (or a LOCAL start) gives them.
void CheckDropFile(Report& report, const SetupCheckInputs& inputs, const std::string& configPath,
                   const ConfigurationLines& config, SessionRecord& record) {
  // Set before anything can fail, because the route and file checks derive directories from this
  // path even when the drop file proves unreadable.
  record.dropFilePath = config.dropFilePath;
  const DropFileKind kind = KindForPath(config.dropFilePath);
  report.Heading("drop file " + config.dropFilePath);
  if (kind == DropFileKind::None) {
    report.Problem(configPath + " line 1: " + Quoted(config.dropFilePath) +
                   ": no drop-file kind has this name");
    return;
  }
  DropFileContext context{inputs.clock, inputs.environment, config.gtuserPort, config.gtuserNode};
  try {
    ReadDropFile(kind, record, context);
    if (const DropFileFormat* format = FormatOf(kind)) report.Line("kind", format->name);
    report.Heading("caller");
    report.Line("name", record.userName);
    if (!record.alias.empty()) report.Line("alias", record.alias);
    report.Line("minutes left", std::to_string(record.minutesLeftAtEntry));
    report.Line("node", std::to_string(record.nodeNumber));
  } catch (const Fault& fault) {
    report.Problem("drop file " + HostPath(config.dropFilePath) + ": " + fault.what() + " (error " +
                   std::to_string(fault.errorNumber()) + ")");
  }
}

}  // namespace

int CheckSetup(const SetupCheckInputs& inputs, std::string& out) {
  Report report(out);
  const std::string& commandLine = inputs.commandLine;
  // Returns before the Report writes anything, so the output is this one line. It has the wording
  // RunTempora puts on the console, but no log entry is made.
  if (const std::string refusal = CommandLineRefusal(commandLine); !refusal.empty()) {
    out.append("tempora: ").append(refusal) += '\n';
    return kRefusedExit;
  }
  // Options that raise a Fault count as default ones, and the report goes on.
  const DoorOptions options = [&] {
    try {
      return ParseDoorOptions(commandLine, inputs.environment);
    } catch (const Fault&) {
      return DoorOptions{};
    }
  }();
  const bool local = HasWord(commandLine, "LOCAL");
  // "LOCAL" standing where the path belongs, in any case, means no configuration file. A path
  // given along with LOCAL is still read.
  const std::string configPath =
      options.configPath.empty() || UpperAscii(options.configPath) == "LOCAL" ? std::string()
                                                                              : options.configPath;
  report.Heading("command line: " + commandLine);
  report.Line("session", local ? "LOCAL" : "remote");

  ConfigurationLines config;
  const bool configRead = CheckConfiguration(report, inputs, configPath, local, config);
  SessionRecord record;
  if (local) {
    record.userName = "SysOp";
    record.minutesLeftAtEntry = 999;
    report.Heading("caller");
    report.Line("name", "SysOp (LOCAL)");
  } else if (configRead) {
    // Needs the configuration, whose first line names the drop file.
    CheckDropFile(report, inputs, configPath, config, record);
  }
  // Without a user name, as after a drop file that was not read, there is no account to name.
  if (!record.userName.empty()) {
    const AccountKeyField field = ParseAccountKey(commandLine).field;
    std::string key = AccountKey(AccountNameOf(record, field));
    // Drops the key's trailing blanks: in "AB  " the last other character is at 1, so erasing
    // starts at 2. With blanks alone, npos + 1 wraps to 0 and the key becomes empty.
    key.erase(key.find_last_not_of(' ') + 1);
    report.Line("account key", Quoted(key));
  }

  report.Heading("route");
  // The parse error can be ignored here, as CommandLineRefusal has already ended the check for it.
  const TimeRouteChoice choice = ParseTimeRouteChoice(commandLine).choice;
  CheckRoute(report, choice, record, local);
  CheckFiles(report, record, local, inputs.displayFileFallback);
  return report.Finish();
}

}  // namespace tempora
