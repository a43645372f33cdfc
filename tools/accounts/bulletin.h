#pragma once
// The logon bulletin: the ten largest balances of the account file and the
// ten biggest game wins of one day from the journal, as an ANSI screen
// (CP437 line drawing, 79 columns, CR LF line ends) and as plain text, for
// the BBS to show its callers.
#include <string>
#include <vector>

#include "app/account_record.h"
#include "app/journal.h"

namespace tempora::accounts_tool {

struct BulletinData {
  std::vector<AccountRecord> accounts;  // live records (deleted ones left out)
  std::vector<JournalEntry> journal;
  std::string day;  // "mm-dd-yyyy": whose wins are shown
};

std::string BulletinAnsi(const BulletinData& data);
std::string BulletinPlain(const BulletinData& data);

}  // namespace tempora::accounts_tool
