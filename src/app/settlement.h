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
// written and SessionAdjustment as the caller left it), makes the intent
// durable, writes the account record, delivers, then (the BBS holding the
// change) flushes the account record, appends the journal line and clears
// the intent. A failure before the delivery takes the account record and
// SessionAdjustment back and clears the intent, so the files agree with the
// error end that follows (a Fault) or with the refusal the caller is shown
// (NotDelivered). A failure after it is a delivered change: the error ends
// the session and the intent stays for the next session, which completes
// it. A door killed in between leaves the intent for the next session to
// complete, or to take back when the BBS cannot hold the change.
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
class Door;

inline constexpr std::string_view kAccountFileName = "tempora.dat";

struct AccountPart {
  AccountFile::LockedRecord& held;
  AccountRecord before;  // as stored
  AccountRecord after;
};

// Where the bank's intents live, with the node's own (intent_record.h); a
// change runs in WithIntentLog(BankIntentPlace(bank), bank.lockPatience, ...).
IntentPlace BankIntentPlace(const Bank& bank);

// The start of a session, before anything of it is read: a change a killed
// door left half-done is completed (or, when the BBS cannot hold it, taken
// back); `route`, this session's, tells what became of its own node's
// delivery. The bank's account file is tempora.dat in the door directory.
void RecoverForSession(Door& door, TimeRoute& route);

// `adjustmentBefore`: SessionAdjustment before the change. Throws
// tempora::Fault (the write's error) after the undo.
Delivery WriteSettlement(Bank& bank, IntentLog& intent, double adjustmentBefore,
                         const std::optional<AccountPart>& account, const JournalEntry& entry);

}  // namespace tempora
