#pragma once
// Which drop-file field names the caller's account, chosen on the command
// line:
//
//   /KEY=NAME    the user name (the default): DOOR.SYS line 10, DOOR32.SYS
//                line 6, the name of every other format
//   /KEY=ALIAS   the alias or handle: DOOR.SYS line 36, DOOR32.SYS line 7,
//                USERINFO.DAT's alias, USERS.SYS's alias, BBSDEV.DRP line 4
//
// A BBS whose names are free text (one real name can belong to two users)
// but whose aliases are its unique user names wants ALIAS. A drop file that
// gives no alias keeps the name. The word matches in any case.
#include <string>
#include <string_view>

#include "dropfile/session_record.h"

namespace tempora {

enum class AccountKeyField { Name, Alias };

struct ParsedAccountKey {
  AccountKeyField field = AccountKeyField::Name;
  // Why the command line names no field the door knows; empty when it does.
  std::string error;
};

ParsedAccountKey ParseAccountKey(std::string_view commandLine);

// The text that names the caller's account: the alias under Alias when the
// drop file gives one, else the user name.
std::string_view AccountNameOf(const SessionRecord& record, AccountKeyField field);

}  // namespace tempora
