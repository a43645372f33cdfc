#pragma once
// A settled change of the caller's time written as one step (intent_record.h)
// across every file it touches: the caller's account record (deposits and
// withdrawals), the exchange record, and the journal line that tells of it.
//
// The caller holds, in this order, the intent file's lock, the exchange
// record's lock (ExchangeReport) and, for a transaction, the account
// record's lock (LockedRecord); SessionAdjustment and the account already
// hold the new values. WriteSettlement makes the intent durable, writes the
// account record and the exchange record (each flushed to the disk), appends
// the journal line, and clears the intent. A failure before the intent is
// clear takes the account record back and clears the intent, so the files
// agree with the error end that follows; a door killed in between leaves
// the intent for the next session to complete.
#include <optional>
#include <string>

#include "app/account_file.h"
#include "app/account_record.h"
#include "app/exchange_file.h"
#include "app/intent_record.h"
#include "app/journal.h"

namespace tempora {

class Bank;

struct AccountPart {
  AccountFile::LockedRecord& held;
  AccountRecord before;  // as stored
  AccountRecord after;
};

// The intent file beside the account file, locked; a change a killed door
// left half-done is completed first.
IntentLog OpenIntentLog(Bank& bank);

// Throws tempora::Fault (the write's error) after the undo.
void WriteSettlement(Bank& bank, IntentLog& intent, ExchangeReport& report,
                     const std::optional<AccountPart>& account, const JournalEntry& entry);

}  // namespace tempora
