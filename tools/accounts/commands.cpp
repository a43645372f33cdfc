/*
 * Carries out the sysop's commands on the account file. RunCommand finds the first argument in
 * kCommands, checks the number of arguments and returns the handler's int; errors leave as
 * ToolError, results go to context.out and waiting messages to context.err. Commands that just
 * read use OpenForReading. Set and Delete change single records through ChangeRecord, which holds
 * the record and the intent gate while it writes. Rename, Compact and Import need the file without
 * door sessions and go through OpenForMaintenance, which completes half-done changes before they
 * read the records.
 */
#include "accounts/commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "accounts/bulletin.h"
#include "accounts/csv.h"
#include "accounts/owned_files.h"
#include "accounts/stats.h"
#include "accounts/values.h"
#include "app/account_file.h"
#include "app/intent_record.h"
#include "app/journal.h"
#include "machine/cp437.h"
#include "machine/fault.h"
#include "machine/files.h"
#include "machine/paths.h"
#include "machine/real_clock.h"
#include "machine/utf8.h"

namespace tempora::accounts_tool {
namespace {

// The order is part of the format: Export writes its values in it, and ParseImport compares the
// header with it position by position and then reads fields by index. The first two names alone
// make the short form of an import.
constexpr const char* kCsvHeader[] = {"name", "balance", "lastDate", "depositedToday",
                                      "withdrawnToday"};
constexpr std::size_t kCsvColumns = std::size(kCsvHeader);

// The arguments given to run still have the command word at index 0, so the first real one is
// args[1]. A handler may index up to minArgs without a test of its own; anything beyond needs one.
struct Command {
  const char* name;
  int minArgs;  // after the command word
  int maxArgs;
  int (*run)(Context&, const std::vector<std::string>&);
};

// The returned function keeps a copy of the text but a reference to the context, which must
// outlive it. std::endl flushes, so the message is out before the wait begins.
std::function<void()> Waiting(Context& context, const std::string& what) {
  return [&context, what] {
    context.err << "tempora-accounts: " << what << "; waiting..." << std::endl;
  };
}

void Done(Context& context) { context.err << "tempora-accounts: going on" << std::endl; }

// 1-based number of the first live record with `key`, 0 when none.
int FindFirst(const std::vector<AccountRecord>& records, const std::string& key) {
  // Whole strings are compared, so key must have the form CheckedKey gives. A match at index 4
  // returns 5, the number that Read and Write of the account file take; to index the vector again,
  // callers subtract 1.
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].accountName == key) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Callers go on to use number - 1 as an index or to write the record, so this must not return.
[[noreturn]] void NoSuchAccount(std::string_view name) {
  throw ToolError("no account named \"" + std::string(name) + "\"");
}

// Counts bytes and does not cut: a text of width or more comes back unchanged. With right set, the
// text stands at the right edge.
std::string Padded(std::string_view text, std::size_t width, bool right) {
  std::string out(text);
  if (out.size() >= width) return out;
  return right ? std::string(width - out.size(), ' ') + out
               : out + std::string(width - out.size(), ' ');
}

// Texts for the sysop's terminal: a name comes from a drop file and a
// damaged field may hold anything, so control characters (an ESC that would
// drive the terminal) are shown as "?".
// Other bytes are the door's CP437 letters, shown as the Unicode characters
// they stand for.
std::string Shown(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A plain char may be signed, and then a CP437 letter such as 0x82 would be negative: it would
    // pass for a control character and could not index the table.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
      out += '?';
    else if (u < 0x80)
      out += c;
    else
      AppendUtf8(out, kCp437ToUnicode[u]);
  }
  return out;
}

// A shown text padded to `width` columns: one column per byte of `text`,
// however many bytes its UTF-8 form takes.
std::string ShownPadded(std::string_view text, std::size_t width) {
  // The spaces are counted from text and not from the converted form: a name of 5 bytes with one
  // accented letter grows to 6 bytes in UTF-8 but still gets width - 5 spaces.
  return Shown(text) + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string ShownDate(const AccountRecord& record) { return Shown(record.lastDate); }

std::string ShownName(std::string_view key) {
  // Cuts the padding of a key. For a key of nothing but spaces find_last_not_of gives npos, and
  // npos + 1 wraps to 0, so the result is empty.
  return Shown(key.substr(0, key.find_last_not_of(' ') + 1));
}

// The widths match the heading line in List and have to change with it. The date is written as it
// stands, so the columns after it line up for a date of ten characters.
void PrintRow(std::ostream& out, const AccountRecord& r) {
  out << ShownPadded(DisplayName(r), kAccountNameWidth) << ' '
      << Padded(std::to_string(r.balance), 7, true) << "  " << ShownDate(r) << ' '
      << Padded(std::to_string(r.depositedToday), 9, true) << ' '
      << Padded(std::to_string(r.withdrawnToday), 9, true) << '\n';
}

int List(Context& context, const std::vector<std::string>& args) {
  bool byBalance = false;
  // Takes both --sort=balance and --sort balance; the second form uses up the next argument too. A
  // lone --sort at the end falls through to the unknown option error.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string sort;
    if (a.rfind("--sort=", 0) == 0) {
      sort = a.substr(7);
    } else if (a == "--sort" && i + 1 < args.size()) {
      sort = args[++i];
    } else {
      throw ToolError("list: unknown option \"" + a + "\"", kExitUsage);
    }
    if (sort == "balance") {
      byBalance = true;
    } else if (sort != "name") {
      throw ToolError("list: --sort takes name or balance, not \"" + sort + "\"", kExitUsage);
    }
  }
  std::vector<AccountRecord> records = AccountFile::OpenForReading(context.file).ReadAll();
  std::erase_if(records, IsDeleted);
  std::stable_sort(records.begin(), records.end(),
                   [byBalance](const AccountRecord& a, const AccountRecord& b) {
                     // Equal balances fall back to the name, and records with equal names keep
                     // their order in the file because the sort is stable.
                     if (byBalance && a.balance != b.balance) return a.balance > b.balance;
                     return DisplayName(a) < DisplayName(b);
                   });
  context.out << Padded("Name", kAccountNameWidth, false)
              << " Balance  Last date  Deposited Withdrawn\n";
  for (const AccountRecord& r : records) PrintRow(context.out, r);
  return 0;
}

int Show(Context& context, const std::vector<std::string>& args) {
  const std::string key = CheckedKey(args[1]);
  const std::vector<AccountRecord> records = AccountFile::OpenForReading(context.file).ReadAll();
  // The number is looked up among all records, deleted ones included, so it is the position in the
  // file and agrees with the numbers Check prints.
  const int number = FindFirst(records, key);
  if (number == 0) NoSuchAccount(args[1]);
  const AccountRecord& r = records[static_cast<std::size_t>(number - 1)];
  context.out << "Name:            " << Shown(DisplayName(r)) << "\n"
              << "Record:          " << number << "\n"
              << "Balance:         " << r.balance << "\n"
              << "Last date:       " << ShownDate(r) << "\n"
              << "Deposited today: " << r.depositedToday << "\n"
              << "Withdrawn today: " << r.withdrawnToday << "\n";
  return 0;
}

// Changes record `number` once no door session holds it, checking that it
// still belongs to `key` after the wait.
void ChangeRecord(Context& context, AccountFile& file, int number, const std::string& key,
                  const std::function<AccountRecord(AccountRecord)>& change) {
  // Set by the callback, which runs when the record is held elsewhere, so the message about going
  // on appears just after one about waiting.
  bool waited = false;
  RangeLock held = file.HoldRecordForChange(number, [&] {
    waited = true;
    Waiting(context, "the account is in use by a door session")();
  });
  if (waited) Done(context);
  // A change a killed door left half-done is completed first, and no door
  // begins another while this one is written.
  const IntentGate gate = IntentGate::Exclusive(IntentPlaceBeside(context.file));
  // Read again here, as the caller's copy dates from before the wait and a session may have
  // changed the balance since. Both held and gate must stay in scope until the write is done.
  const AccountRecord current = file.Read(number);
  // The number is just a position. If record 3 bore another name by now, the write would change
  // someone else's account.
  if (current.accountName != key)
    throw ToolError("the account file changed while waiting; nothing written");
  file.Write(number, change(current));
}

int Set(Context& context, const std::vector<std::string>& args) {
  const std::string key = CheckedKey(args[1]);
  // Both arguments are checked before the file is opened, so a bad name or a number outside
  // -32768..32767 touches nothing.
  const std::int16_t balance = ParseInt16(args[2], "balance");
  AccountFile file = AccountFile::OpenForUpdate(context.file);
  const int number = FindFirst(file.ReadAll(), key);
  if (number == 0) NoSuchAccount(args[1]);
  std::int16_t before = 0;
  ChangeRecord(context, file, number, key, [&](AccountRecord r) {
    // Takes the old balance from the record as it is under the hold, so the line printed below
    // shows what was really replaced. The date and the day's counters stay as they are.
    before = r.balance;
    r.balance = balance;
    return r;
  });
  context.out << ShownName(key) << ": balance " << before << " -> " << balance << "\n";
  return 0;
}

int Delete(Context& context, const std::vector<std::string>& args) {
  const std::string key = CheckedKey(args[1]);
  AccountFile file = AccountFile::OpenForUpdate(context.file);
  const std::vector<AccountRecord> records = file.ReadAll();
  // Gathers every record with the key, not just the first. If a duplicate were left, the next
  // lookup by that name would find it and the account would be back with another balance.
  std::vector<int> numbers;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].accountName == key) numbers.push_back(static_cast<int>(i) + 1);
  }
  if (numbers.empty()) NoSuchAccount(args[1]);
  for (int number : numbers) {
    // The current contents are ignored and the whole record is overwritten in place. The other
    // records keep their positions, so the numbers gathered above stay right through the loop;
    // Compact removes the slots later.
    ChangeRecord(context, file, number, key, [](const AccountRecord&) { return DeletedRecord(); });
  }
  context.out << "deleted " << numbers.size() << (numbers.size() == 1 ? " record" : " records")
              << "\n";
  return 0;
}

AccountFile OpenForMaintenance(Context& context, bool create) {
  // Callers must read the records after this returns, since the recovery at its end may still
  // change them. With create set, as Import does, a file that is not there yet is no error.
  bool waited = false;
  AccountFile file = AccountFile::OpenForMaintenance(context.file, create, [&] {
    waited = true;
    Waiting(context, context.file + " is open in a door session")();
  });
  if (waited) Done(context);
  // No door has the file open now: a change one left half-done when it was
  // killed is completed before the records move.
  RecoverIntents(IntentPlaceBeside(context.file));
  return file;
}

// A name as the journal's rename line quotes it: control characters (as the
// door writes them in its lines) and the quote itself become "?".
std::string Quoted(std::string_view name) {
  std::string safe = JournalSafeText(name);
  // A quote inside the name would end it early for a reader of the line: Al "Ace" is written as
  // "Al ?Ace?".
  std::ranges::replace(safe, '"', '?');
  return "\"" + safe + "\"";
}

// Gives an account another name, for a sysop who changes which drop-file
// field names the accounts (/KEY=): the balance and the day's counters go
// with it. It runs alone (no door session has the file open, so none can be
// appending an account by the new name meanwhile), refuses a name that has an
// account already, and leaves a line in the journal:
//   01-04-2027 09:30:00 rename "Test Caller" to "inkwell" balance 60
int Rename(Context& context, const std::vector<std::string>& args) {
  const std::string from = CheckedKey(args[1]);
  const std::string to = CheckedKey(args[2]);
  AccountFile file = OpenForMaintenance(context, false);
  const std::vector<AccountRecord> records = file.ReadAll();
  const int number = FindFirst(records, from);
  if (number == 0) NoSuchAccount(args[1]);
  // This also refuses a rename to the same name, as the account itself is then found. Two records
  // with one key would hide the second from lookups that stop at the first.
  if (FindFirst(records, to) != 0)
    throw ToolError("an account named \"" + args[2] + "\" is there already; nothing changed");
  const AccountRecord& old = records[static_cast<std::size_t>(number - 1)];
  // A copy, so that old still holds the former name for the journal line after the new one is set.
  AccountRecord record = old;
  record.accountName = to;
  file.Write(number, record);
  RealClock clock;
  const std::string line = JournalStamp(clock) + " rename " + Quoted(DisplayName(old)) + " to " +
                           Quoted(DisplayName(record)) + " balance " +
                           std::to_string(record.balance) + "\n";
  const std::string journal = DirectoryOf(context.file) + "/" + std::string(kJournalFileName);
  // The account file is already changed at this point, so a journal that cannot be written is
  // reported and the command still succeeds; an error would make the rename look undone.
  try {
    AppendJournalLine(journal, line);
  } catch (const Fault& fault) {
    context.err << "tempora-accounts: the rename is done, but " << journal
                << " could not be written: " << fault.what() << "\n";
  }
  context.out << ShownName(from) << " -> " << ShownName(to) << " (balance " << record.balance
              << ")\n";
  return 0;
}

int Compact(Context& context, const std::vector<std::string>&) {
  AccountFile file = OpenForMaintenance(context, false);
  std::vector<AccountRecord> records = file.ReadAll();
  // Has to be measured before ReplaceAll rewrites the file. It is what is left after the last
  // whole record: 7 bytes beyond a multiple of the record size give 7.
  const off_t tail = FileLength(file.fd()) % static_cast<off_t>(kAccountRecordSize);
  const std::size_t before = records.size();
  std::erase_if(records, IsDeleted);
  file.ReplaceAll(records);
  // The minus binds tighter than <<, so the difference is what gets printed: 12 records with 2
  // deleted give "kept 10 records, removed 2 deleted".
  context.out << "kept " << records.size() << " records, removed " << before - records.size()
              << " deleted, dropped " << tail << " trailing bytes\n";
  return 0;
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else if (u >= 0x80) {
      // The door's names are CP437 bytes: each letter becomes its Unicode
      // character, in UTF-8.
      AppendUtf8(out, kCp437ToUnicode[u]);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int Export(Context& context, const std::vector<std::string>& args) {
  const std::string& format = args[1];
  if (format != "--csv" && format != "--json") {
    throw ToolError("export: give --csv or --json, not \"" + format + "\"", kExitUsage);
  }
  std::vector<AccountRecord> records = AccountFile::OpenForReading(context.file).ReadAll();
  std::erase_if(records, IsDeleted);
  // The text is put together in full first, so an error on the way leaves no half of an export on
  // the output.
  std::ostringstream text;
  if (format == "--csv") {
    // The header written here is the full form ParseImport accepts, so an export can be read back
    // by import.
    for (std::size_t i = 0; i < kCsvColumns; ++i) text << (i ? "," : "") << kCsvHeader[i];
    text << "\n";
    for (const AccountRecord& r : records) {
      text << CsvField(NameAsUtf8(DisplayName(r))) << ',' << r.balance << ','
           << CsvField(r.lastDate) << ',' << r.depositedToday << ',' << r.withdrawnToday << "\n";
    }
  } else {
    text << "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
      const AccountRecord& r = records[i];
      text << (i ? ",\n  " : "\n  ") << "{\"name\": " << JsonString(DisplayName(r))
           << ", \"balance\": " << r.balance << ", \"lastDate\": " << JsonString(r.lastDate)
           << ", \"depositedToday\": " << r.depositedToday
           << ", \"withdrawnToday\": " << r.withdrawnToday << "}";
    }
    // An empty list closes at once and gives [] on one line; otherwise the bracket goes on a line
    // of its own after the last record.
    text << (records.empty() ? "]\n" : "\n]\n");
  }
  context.out << text.str();
  return 0;
}

// One checked line of an import. With two columns whole stays empty, which tells Import to keep
// the other fields of an account that exists.
struct ImportRow {
  std::string key;
  std::int16_t balance = 0;
  std::optional<AccountRecord> whole;  // all five columns given
};

std::vector<ImportRow> ParseImport(std::string_view text) {
  const std::vector<CsvRow> rows = ParseCsv(text);
  if (rows.empty()) throw ToolError("import: no header line");
  const std::vector<std::string>& header = rows[0].fields;
  const bool full = header.size() == kCsvColumns;
  bool ok = header.size() == 2 || full;
  // The test of ok comes first in the condition: a header of 7 columns has already failed, so the
  // loop does not run past the end of kCsvHeader.
  for (std::size_t i = 0; ok && i < header.size(); ++i) ok = header[i] == kCsvHeader[i];
  if (!ok) {
    throw ToolError(
        "import: the header must be \"name,balance,lastDate,depositedToday,withdrawnToday\" or "
        "\"name,balance\"");
  }
  std::vector<ImportRow> parsed;
  std::map<std::string, int> seen;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const CsvRow& row = rows[i];
    const std::string where = "CSV line " + std::to_string(row.line) + ": ";
    try {
      // Must come before the fields are indexed: a short row has no fields[4] to read.
      if (row.fields.size() != header.size()) {
        throw ToolError(std::to_string(row.fields.size()) + " columns, expected " +
                        std::to_string(header.size()));
      }
      ImportRow out;
      out.key = CheckedKey(row.fields[0]);
      out.balance = ParseInt16(row.fields[1], "balance");
      if (full) {
        AccountRecord r;
        r.accountName = out.key;
        r.balance = out.balance;
        // An empty date means today; the check below then covers given and filled-in dates alike.
        r.lastDate = row.fields[2].empty() ? TodayText() : row.fields[2];
        if (!IsCalendarDate(r.lastDate))
          throw ToolError("lastDate \"" + row.fields[2] +
                          "\" is not mm-dd-yyyy, a day of the calendar");
        r.depositedToday = ParseInt16(row.fields[3], "depositedToday");
        r.withdrawnToday = ParseInt16(row.fields[4], "withdrawnToday");
        out.whole = r;
      }
      if (auto [it, fresh] = seen.emplace(out.key, row.line); !fresh) {
        throw ToolError("name \"" + row.fields[0] + "\" also on line " +
                        std::to_string(it->second));
      }
      parsed.push_back(std::move(out));
    } catch (const ToolError& e) {
      throw ToolError(where + e.what());
    }
  }
  return parsed;
}

int Import(Context& context, const std::vector<std::string>& args) {
  if (args[1] != "--csv") throw ToolError("import: give --csv", kExitUsage);
  std::string text;
  if (args.size() > 2 && args[2] != "-") {
    std::ifstream in(args[2], std::ios::binary);
    if (!in) throw ToolError("cannot read " + args[2]);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    text.assign(std::istreambuf_iterator<char>(context.in), std::istreambuf_iterator<char>());
  }
  // A spreadsheet's UTF-8 byte-order mark is no part of the header.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  // Everything is checked before the account file is touched.
  const std::vector<ImportRow> rows = ParseImport(text);

  // Must be asked before the file is opened, since the open may create it. A file that was there
  // keeps its owner.
  const bool existed = ::access(context.file.c_str(), F_OK) == 0;
  AccountFile file = OpenForMaintenance(context, true);
  if (!existed) GiveToDirectoryOwner(file.fd(), context.file);
  std::vector<AccountRecord> records = file.ReadAll();
  std::map<std::string, std::size_t> index;
  // emplace keeps the first position of a key, so with duplicates the import updates the record
  // Check names as the one the door uses.
  for (std::size_t i = 0; i < records.size(); ++i) index.emplace(records[i].accountName, i);
  int updated = 0, added = 0;
  for (const ImportRow& row : rows) {
    auto found = index.find(row.key);
    AccountRecord record = row.whole ? *row.whole : NewAccountRecord(row.key, TodayText());
    if (found != index.end()) {
      // A full row replaces the record with its own values. A short one starts from the present
      // record and changes the balance alone, so the date and the day's counters survive.
      if (!row.whole) {
        record = records[found->second];
        record.balance = row.balance;
      }
      records[found->second] = record;
      ++updated;
    } else {
      record.balance = row.balance;
      // The index is not extended for the new record; that is enough because ParseImport refuses a
      // name given twice.
      records.push_back(record);
      ++added;
    }
  }
  // The changes so far were made in memory, and all rows reach the file in this one call.
  file.ReplaceAll(records);
  context.out << "updated " << updated << ", added " << added << "\n";
  return 0;
}

int Check(Context& context, const std::vector<std::string>&) {
  AccountFile file = AccountFile::OpenForReading(context.file);
  const off_t length = FileLength(file.fd());
  const std::vector<AccountRecord> records = file.ReadAll();
  int problems = 0;
  const off_t tail = length % static_cast<off_t>(kAccountRecordSize);
  if (tail != 0) {
    ++problems;
    context.out << "damaged tail: " << tail << " bytes after record " << records.size()
                << " (the next new account is written over them; compact drops them)\n";
  }
  // Holds record numbers by key in rising order, so numbers[0] is the first in the file. Records
  // at indexes 1 and 4 with one key are reported as "records 2 5".
  std::map<std::string, std::vector<int>> byKey;
  int deleted = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Deleted records are left out of byKey, as those Delete writes are all alike and would be
    // reported as duplicates of each other.
    if (IsDeleted(records[i])) {
      ++deleted;
    } else {
      byKey[records[i].accountName].push_back(static_cast<int>(i) + 1);
    }
  }
  for (const auto& [key, numbers] : byKey) {
    if (numbers.size() < 2) continue;
    ++problems;
    context.out << "duplicate key \"" << ShownName(key) << "\": records";
    for (int n : numbers) context.out << ' ' << n;
    context.out << " (the door uses record " << numbers[0] << ")\n";
  }
  context.out << records.size() << " records, " << deleted << " deleted, " << problems
              << (problems == 1 ? " problem\n" : " problems\n");
  // Returns 1 when something was found, so a script can act on the result without reading the
  // text.
  return problems == 0 ? 0 : 1;
}

// "--name VALUE" or "--name=VALUE" options of a command, each one of `known`.
std::map<std::string, std::string> Options(const std::vector<std::string>& args,
                                           std::initializer_list<std::string_view> known) {
  std::map<std::string, std::string> options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string name = args[i], value;
    // Splits at the first equals sign, so --out=a=b gives the value a=b. The value is taken before
    // the name is shortened, because the resize throws it away.
    const std::size_t equals = name.find('=');
    if (equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw ToolError(args[0] + ": " + name + " needs a value", kExitUsage);
    }
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw ToolError(args[0] + ": unknown option \"" + name + "\"", kExitUsage);
    // An option given twice keeps its last value.
    options[name] = value;
  }
  return options;
}

std::string CheckedDate(const std::map<std::string, std::string>& options, const char* name,
                        std::string fallback) {
  const auto found = options.find(name);
  // The fallback is returned without a check, which lets Stats pass an empty string for an end
  // that is left open.
  if (found == options.end()) return fallback;
  if (!IsCalendarDate(found->second)) {
    throw ToolError(
        std::string(name) + " \"" + found->second + "\" is not mm-dd-yyyy, a day of the calendar",
        kExitUsage);
  }
  return found->second;
}

// The most of a journal the tool reads: some three million lines, far more
// than years of a busy board write. A larger file (a planted sparse one, a
// journal never rotated) is refused before it is read, rather than filling
// the memory.
constexpr off_t kMaxJournalBytes = off_t{256} << 20;

// The journal beside the account file unless --journal names one; a journal
// not written yet has no entries.
std::vector<JournalEntry> ReadJournal(Context& context,
                                      const std::map<std::string, std::string>& options) {
  const auto given = options.find("--journal");
  const std::string path = given != options.end()
                               ? given->second
                               : DirectoryOf(context.file) + "/" + std::string(kJournalFileName);
  // errno is looked at right after the failed access, before another call can change it. ENOENT
  // alone counts as an empty journal; any other trouble goes on to the open below.
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return {};
  const RegularFile file = OpenRegularFile(path);
  if (file && file.length > kMaxJournalBytes) {
    throw ToolError(path + ": " + std::to_string(file.length) + " bytes, more than the " +
                    std::to_string(kMaxJournalBytes >> 20) +
                    " MiB the tool reads: give --journal a shorter copy (the lines of the days "
                    "wanted)");
  }
  return ParseJournal(ReadWholeFile(file, path, 0));
}

int Bulletin(Context& context, const std::vector<std::string>& args) {
  const auto options = Options(args, {"--date", "--journal", "--out"});
  BulletinData data;
  // The dates are checked before a file is read, so a mistyped option ends the command early.
  data.day = CheckedDate(options, "--date", TodayText());
  data.journal = ReadJournal(context, options);
  // A door directory no caller has used yet has no account file: its
  // bulletin is an empty one, not an error for the cron job that makes it.
  if (::access(context.file.c_str(), F_OK) == 0 || errno != ENOENT) {
    data.accounts = AccountFile::OpenForReading(context.file).ReadAll();
    std::erase_if(data.accounts, IsDeleted);
  }
  const auto out = options.find("--out");
  const std::string base =
      out != options.end() ? out->second : DirectoryOf(context.file) + "/bulletin";
  // Both texts come from the same data and so agree. The files are replaced one after the other:
  // if the second fails, the first is already new.
  ReplaceFile(base + ".ans", BulletinAnsi(data));
  ReplaceFile(base + ".txt", BulletinPlain(data));
  context.out << "wrote " << base << ".ans and " << base << ".txt\n";
  return 0;
}

int Stats(Context& context, const std::vector<std::string>& args) {
  const auto options = Options(args, {"--from", "--to", "--journal"});
  const std::string from = CheckedDate(options, "--from", "");
  const std::string to = CheckedDate(options, "--to", "");
  // Dates written mm-dd-yyyy do not sort as text: 12-31-2026 would come after 01-04-2027. DateKey
  // makes them comparable, and the same day at both ends is allowed.
  if (!from.empty() && !to.empty() && DateKey(from) > DateKey(to)) {
    throw ToolError("stats: --from " + from + " is after --to " + to + ": no day is in between",
                    kExitUsage);
  }
  context.out << StatsReport(ReadJournal(context, options), from, to);
  return 0;
}

// The counts are of words, not options: bulletin and stats each know three options, and a name
// with a separate value takes two words, hence 6. For list, 2 leaves room for --sort balance.
constexpr Command kCommands[] = {
    {"list", 0, 2, List},         {"show", 1, 1, Show},     {"set", 2, 2, Set},
    {"rename", 2, 2, Rename},     {"delete", 1, 1, Delete}, {"compact", 0, 0, Compact},
    {"export", 1, 1, Export},     {"import", 1, 2, Import}, {"check", 0, 0, Check},
    {"bulletin", 0, 6, Bulletin}, {"stats", 0, 6, Stats},
};

}  // namespace

// Also appended to the errors of RunCommand, so a command added to kCommands needs its lines here.
std::string Usage() {
  return "usage: tempora-accounts [--file PATH] COMMAND [ARGS]\n"
         "  list [--sort name|balance]   every account\n"
         "  show NAME                    one account\n"
         "  set NAME BALANCE             set the banked minutes (-32768..32767)\n"
         "  delete NAME                  mark the account deleted\n"
         "  rename OLD NEW               give an account another name (journalled)\n"
         "  compact                      drop deleted records and a damaged tail\n"
         "  export --csv|--json          write every account to standard output\n"
         "  import --csv [FILE|-]        add or update accounts from CSV\n"
         "  check                        report damaged tails and duplicate keys\n"
         "  bulletin [--date D] [--journal F] [--out BASE]\n"
         "                               top balances and the day's biggest wins as\n"
         "                               BASE.ans (ANSI, CP437) and BASE.txt\n"
         "  stats [--from D] [--to D] [--journal F]\n"
         "                               per day and per game figures from the journal\n"
         "The file is tempora.dat in the current directory unless --file names one.\n";
}

int RunCommand(Context& context, const std::vector<std::string>& args) {
  if (args.empty()) throw ToolError("no command given\n" + Usage(), kExitUsage);
  for (const Command& command : kCommands) {
    if (args[0] != command.name) continue;
    // The command word itself is not counted: "set NAME 60" has three entries and gives 2.
    // Handlers index args[1] and args[2] on the strength of the test that follows.
    const int given = static_cast<int>(args.size()) - 1;
    if (given < command.minArgs || given > command.maxArgs) {
      throw ToolError(std::string(command.name) + ": wrong number of arguments\n" + Usage(),
                      kExitUsage);
    }
    return command.run(context, args);
  }
  throw ToolError("unknown command \"" + args[0] + "\"\n" + Usage(), kExitUsage);
}

}  // namespace tempora::accounts_tool
