/*
 * Turns the command line's /KEY= option into a drop-file field or an error text, then uses that
 * field to pick the account name from the session record.
 */
#include "app/account_key.h"

#include <array>

#include "door/command_line.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

struct KeyName {
  std::string_view name;
  AccountKeyField field;
};

constexpr std::array<KeyName, 2> kKeyNames = {{
    {"NAME", AccountKeyField::Name},
    {"ALIAS", AccountKeyField::Alias},
}};

}  // namespace

ParsedAccountKey ParseAccountKey(std::string_view commandLine) {
  ParsedAccountKey parsed;
  const std::optional<std::string> key = OptionValue(commandLine, "/KEY=");
  if (!key) return parsed;
  const std::string upper = UpperAscii(*key);
  for (const KeyName& entry : kKeyNames) {
    if (upper == entry.name) {
      parsed.field = entry.field;
      return parsed;
    }
  }
  // The field stays Name here, so code that reads only the field, as Bank's constructor does, uses
  // the user name.
  parsed.error = "/KEY=" + *key + ": not a drop-file field for the account (NAME or ALIAS)";
  return parsed;
}

std::string_view AccountNameOf(const SessionRecord& record, AccountKeyField field) {
  // An alias of blanks counts as none; any other is returned untrimmed.
  if (field == AccountKeyField::Alias && !TrimBlanks(record.alias).empty()) return record.alias;
  return record.userName;
}

}  // namespace tempora
