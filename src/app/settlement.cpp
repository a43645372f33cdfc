#include "app/settlement.h"

#include "app/bank.h"
#include "machine/fault.h"
#include "machine/paths.h"
#include "machine/sysop_note.h"

namespace tempora {
IntentPlace BankIntentPlace(const Bank& bank) {
  return IntentPlaceBeside(bank.accountFile.path(), bank.door.record.nodeNumber);
}

Delivery WriteSettlement(Bank& bank, IntentLog& intent, double adjustmentBefore,
                         const std::optional<AccountPart>& account, const JournalEntry& entry) {
  bool delivered = false;
  try {
    // An overflow leaves everything as it was, the route not even begun.
    const std::int16_t total = bank.RoundedAdjustment();
    std::unique_ptr<TimeDelivery> delivery =
        bank.route().Begin(bank.ReportedAdjustment, total - bank.ReportedAdjustment);
    Intent change;
    change.sequence = NewIntentSequence();
    if (account) {
      change.pieces.push_back(FilePieceAt(bank.accountFile.path(),
                                          static_cast<off_t>(account->held.recordNumber() - 1) *
                                              static_cast<off_t>(kAccountRecordSize),
                                          EncodeAccountRecord(account->before),
                                          EncodeAccountRecord(account->after)));
    }
    if (std::optional<FilePiece> piece = delivery->IntentPiece()) {
      change.pieces.push_back(std::move(*piece));
    } else {
      // The route's write is no piece the next session could finish: until
      // it is confirmed, a killed door's change is taken back.
      change.awaitingDelivery = true;
    }
    // Absolute, as the pieces' paths: the completion may run elsewhere.
    change.journalPath = AbsolutePath(std::string(kJournalFileName));
    change.journalLine = FormatJournalLine(entry);
    // Every lock of the change is held: a killed door's half-done change of
    // these records is completed before this one reads on from it.
    intent.CheckNonePending(change.pieces);

    bool accountWritten = false;
    // Puts the account record back and clears the intent: the change did
    // not happen.
    const auto takeBack = [&] {
      if (accountWritten) {
        account->held.Write(account->before);
        bank.accountFile.Flush();
      }
      intent.Clear();
    };
    try {
      intent.Begin(change);
      if (account) {
        account->held.Write(account->after);
        accountWritten = true;
      }
      if (delivery->Deliver() == Delivery::NotDelivered) {
        takeBack();
        bank.SessionAdjustment = adjustmentBefore;
        return Delivery::NotDelivered;
      }
      intent.MarkDelivered();
    } catch (const Fault&) {
      // The write's error is the one the session ends with, even if the
      // undo cannot be written either.
      try {
        takeBack();
      } catch (const Fault&) {
      }
      throw;
    }
    bank.ReportedAdjustment = total;
    delivered = true;
    // The record reaches the disk after the delivery: between the two
    // writes there is no flush to die in. A failed flush ends the session;
    // the intent stays, and the next session finds the change whole.
    if (account) bank.accountFile.Flush();
    try {
      AppendJournalLine(change.journalPath, change.journalLine,
                        DoorLockPatience(bank.door, kLockWaitLimit, false));
    } catch (const std::exception& e) {
      // The journal is the sysop's record beside the door, which never
      // reads it: the change stands.
      SysopNote(std::string("journal not written: ") + e.what());
    }
    intent.Clear();
  } catch (const Fault&) {
    if (!delivered) bank.SessionAdjustment = adjustmentBefore;
    throw;
  }
  return Delivery::Delivered;
}

}  // namespace tempora
