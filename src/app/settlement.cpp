#include "app/settlement.h"

#include "app/bank.h"
#include "machine/fault.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

// What the change has written so far, taken back when it does not reach the
// BBS: the account record as it was, the intent cleared. Armed from the
// intent's write until the route delivers; destroyed armed (a Fault on the
// way), it takes back what it can and lets the Fault go on.
class TakeBack {
 public:
  TakeBack(Bank& bank, const std::optional<AccountPart>& account, IntentLog& log)
      : bank_(bank), account_(account), log_(log) {}
  TakeBack(const TakeBack&) = delete;
  TakeBack& operator=(const TakeBack&) = delete;
  ~TakeBack() {
    if (!armed_) return;
    try {
      Now();
    } catch (const Fault&) {
      // The write's error is the one the session ends with; the intent, if
      // it stays, lets the next session decide.
    }
  }

  void AccountWritten() { accountWritten_ = true; }
  // Takes the change back now. Throws Fault.
  void Now() {
    armed_ = false;
    if (accountWritten_) {
      account_->held.Write(account_->before);
      bank_.accountFile.Flush();
    }
    log_.Clear();
  }
  // The BBS holds the change: from here it stands.
  void Release() { armed_ = false; }

 private:
  Bank& bank_;
  const std::optional<AccountPart>& account_;
  IntentLog& log_;
  bool accountWritten_ = false;
  bool armed_ = true;
};

// The change as its intent record tells it.
Intent IntentFor(const IntentLog& log, const TimeDelivery& delivery,
                 const std::optional<AccountPart>& account, const JournalEntry& entry) {
  Intent change;
  change.sequence = NewIntentSequence();
  change.node = static_cast<std::uint16_t>(log.place().node);
  if (account) {
    change.account = AccountPiece{static_cast<std::uint32_t>(account->held.recordNumber()),
                                  PieceBytes(EncodeAccountRecord(account->before)),
                                  PieceBytes(EncodeAccountRecord(account->after))};
  }
  delivery.Describe(change);
  change.journalLine = FormatJournalLine(entry);
  return change;
}

// The intents beside `accountFile` as the session on `door`'s node sees
// them: its route tells what became of its own node's delivery.
IntentPlace SessionIntentPlace(const std::string& accountFile, Door& door, TimeRoute& route) {
  IntentPlace place = IntentPlaceBeside(accountFile, door.record.nodeNumber);
  place.witness = &route;
  place.clock = &door.machine().clock;
  return place;
}

}  // namespace

IntentPlace BankIntentPlace(const Bank& bank) {
  return SessionIntentPlace(bank.accountFile.path(), bank.door, bank.route());
}

void RecoverForSession(Door& door, TimeRoute& route) {
  RecoverIntentsIfAny(SessionIntentPlace(std::string(kAccountFileName), door, route),
                      DoorLockPatience(door));
}

namespace {

// Makes the intent durable, writes the account record and delivers. A
// change that is not delivered (NotDelivered, or a Fault on the way) is
// taken back before this returns or throws.
Delivery DeliverOrTakeBack(Bank& bank, IntentLog& log, const Intent& change, TimeDelivery& delivery,
                           const std::optional<AccountPart>& account) {
  TakeBack takeBack(bank, account, log);
  log.Begin(change);
  if (account) {
    takeBack.AccountWritten();
    account->held.Write(account->after);
  }
  if (delivery.Deliver(log) == Delivery::NotDelivered) {
    takeBack.Now();
    return Delivery::NotDelivered;
  }
  takeBack.Release();
  return Delivery::Delivered;
}

// The BBS holds the change. A failure from here ends the session with the
// change standing: the intent stays, and the next session completes it.
void FinishDelivered(Bank& bank, IntentLog& log, const Intent& change, bool accountWritten) {
  // A route the next session could not otherwise tell about says so.
  if (change.route != RoutePart::None) log.Advance(IntentState::Delivered);
  // The record reaches the disk after the delivery: between the two
  // writes there is no flush to die in.
  if (accountWritten) bank.accountFile.Flush();
  try {
    AppendJournalLine(log.place().JournalPath(), change.journalLine,
                      DoorLockPatience(bank.door, kLockWaitLimit, false));
  } catch (const std::exception& e) {
    // The journal is the sysop's record beside the door, which never reads
    // it: the change stands, and its intent with it, so that the next change
    // or session adds the line once the journal can take it.
    SysopNote(std::string("journal not written: ") + e.what());
    try {
      log.Advance(IntentState::JournalFailed);
    } catch (const Fault&) {
      // Not even that: the next completion tries the journal as for a
      // change that never got so far.
    }
    return;
  }
  log.Clear();
}

}  // namespace

Delivery WriteSettlement(Bank& bank, IntentLog& log, double adjustmentBefore,
                         const std::optional<AccountPart>& account, const JournalEntry& entry) {
  bool delivered = false;
  try {
    // An overflow leaves everything as it was, the route not even begun.
    const std::int16_t total = bank.RoundedAdjustment();
    const std::unique_ptr<TimeDelivery> delivery =
        bank.route().Begin(bank.ReportedAdjustment, total - bank.ReportedAdjustment);
    const Intent change = IntentFor(log, *delivery, account, entry);
    // Every lock of the change is held: a killed door's half-done change of
    // these records is completed before this one reads on from it.
    log.CheckNonePending(change);
    if (DeliverOrTakeBack(bank, log, change, *delivery, account) == Delivery::NotDelivered) {
      bank.SessionAdjustment = adjustmentBefore;
      return Delivery::NotDelivered;
    }
    delivered = true;
    bank.ReportedAdjustment = total;
    FinishDelivered(bank, log, change, account.has_value());
  } catch (const Fault&) {
    // Only a change the BBS does not hold is taken back.
    if (!delivered) bank.SessionAdjustment = adjustmentBefore;
    throw;
  }
  return Delivery::Delivered;
}

}  // namespace tempora
