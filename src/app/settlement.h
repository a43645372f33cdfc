#pragma once
// A settled change of the caller's time written as one step (intent_record.h)
// across everything it touches: the caller's account record (deposits and
// withdrawals), the time route's delivery (the exchange record), and the
// journal line that tells of it.
//
// The caller holds the intent file's lock (OpenIntentLog) and, for a
// transaction, the account record's lock (LockedRecord); SessionAdjustment
// and the account already hold the new values. WriteSettlement begins the
// route's delivery (the exchange record locked), makes the intent durable,
// writes the account record, delivers (the exchange record written and
// flushed), flushes the account record, appends the journal line, and clears
// the intent. A failure takes the account record and SessionAdjustment back
// and clears the intent, so the files agree with the error end that follows
// (a Fault) or with the refusal the caller is shown (NotDelivered); a door
// killed in between leaves the intent for the next session to complete.
//
// Every door takes the intent file's lock before any other lock of a change,
// so the order of the exchange record's and the account record's locks
// cannot make two nodes wait for each other.
#include <optional>
#include <string>

#include "app/account_file.h"
#include "app/account_record.h"
#include "app/intent_record.h"
#include "app/journal.h"
#include "app/time_route.h"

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

// `adjustmentBefore`: SessionAdjustment before the change. Throws
// tempora::Fault (the write's error) after the undo.
Delivery WriteSettlement(Bank& bank, IntentLog& intent, double adjustmentBefore,
                         const std::optional<AccountPart>& account, const JournalEntry& entry);

}  // namespace tempora
