#pragma once
// A settled change of the caller's time written as one step (intent_record.h)
// across everything it touches: the caller's account record (deposits and
// withdrawals), the time route's delivery (the exchange record), and the
// journal line that tells of it.
//
// The caller holds the node's intent log (BankIntentPlace) and, for a
// transaction, the account record's lock (LockedRecord); SessionAdjustment
// and the account already hold the new values. WriteSettlement begins the
// route's delivery (the exchange record locked), makes sure no killed
// door's intent must be completed first (IntentsPending, with nothing
// written and SessionAdjustment as the caller left it), makes the intent durable,
// writes the account record, delivers (the exchange record written and
// flushed), flushes the account record, appends the journal line, and clears
// the intent. A failure takes the account record and SessionAdjustment back
// and clears the intent, so the files agree with the error end that follows
// (a Fault) or with the refusal the caller is shown (NotDelivered); a door
// killed in between leaves the intent for the next session to complete.
//
// Every change takes the account record's lock before the exchange
// record's, so two nodes that share both cannot wait for each other.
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

// Where the bank's intents live, with the node's own (intent_record.h); a
// change runs in WithIntentLog(BankIntentPlace(bank), bank.lockPatience, ...).
IntentPlace BankIntentPlace(const Bank& bank);

// `adjustmentBefore`: SessionAdjustment before the change. Throws
// tempora::Fault (the write's error) after the undo.
Delivery WriteSettlement(Bank& bank, IntentLog& intent, double adjustmentBefore,
                         const std::optional<AccountPart>& account, const JournalEntry& entry);

}  // namespace tempora
