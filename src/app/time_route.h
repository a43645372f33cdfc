#pragma once
// Where the minutes the bank moves go: the route that hands every settled
// change of the caller's time to the BBS the door runs under. The bank keeps
// its own running total (SessionAdjustment); a route is told that total and
// each change of it, and is the only part that knows how this BBS learns it.
//
// A change travels in two steps, so that the account file can be written
// between them: Begin prepares it (whatever can fail before anything is
// written fails there, such as the lock of the exchange record), Deliver
// hands it over. A change that is not delivered leaves the BBS holding what
// it held before; a delivered one can be taken back with Undo.
//
//   std::unique_ptr<TimeDelivery> delivery = route.Begin(delivered, change);
//   accountFile.Write(...);
//   if (delivery->Deliver() == Delivery::NotDelivered) { ...undo the account... }
#include <memory>
#include <optional>
#include <string_view>

#include "app/intent_record.h"
#include "machine/files.h"

namespace tempora {

// What the BBS can do with the caller's time from here on.
struct TimeCapacity {
  // The most minutes the BBS can still take away (deposits, wagers); no
  // value when it sets no bound.
  std::optional<int> takeable;
  // False when no minute the bank gives (a withdrawal) can reach the BBS.
  bool gives = true;
  // Why no minute can move at all, for the caller (a deposit, withdrawal or
  // wager is refused with it); empty when the route just has these bounds.
  std::string_view refusal;

  // True when the BBS can take `minutes` away.
  bool Takes(int minutes) const { return !takeable || minutes <= *takeable; }

  bool operator==(const TimeCapacity&) const = default;
};

enum class Delivery {
  Delivered,
  // The route could not hand the change over and has told the sysop why;
  // the session goes on and the bank takes the change back.
  NotDelivered,
};

// One change on its way; made by TimeRoute::Begin.
class TimeDelivery {
 public:
  virtual ~TimeDelivery() = default;
  // Hands the change to the BBS. Throws tempora::Fault when the session
  // cannot go on; then, as after NotDelivered, the BBS holds what it held
  // before Begin.
  virtual Delivery Deliver() = 0;
  // Takes a delivered change back, so the BBS holds the total from before
  // it again: for a change the bank could not keep after all. Throws
  // tempora::Fault.
  virtual void Undo() = 0;
  // What Deliver will write, as a piece of a file, for the intent record
  // that makes the account record and the delivery one step
  // (settlement.h); nothing for a route that writes no file per change.
  virtual std::optional<FilePiece> IntentPiece() const { return std::nullopt; }
};

class TimeRoute {
 public:
  virtual ~TimeRoute() = default;
  // The route's name in the journal: "exchange", "sbbs", "exec", "none".
  virtual std::string_view Name() const = 0;
  // What the BBS can still take and give, when `deliveredTotal` minutes (the
  // session's total so far, positive for more time) have reached it.
  virtual TimeCapacity Capacity(int deliveredTotal) const = 0;
  // Prepares the delivery of `change` minutes on top of `deliveredTotal`.
  // Throws tempora::Fault with nothing written when it cannot even start.
  virtual std::unique_ptr<TimeDelivery> Begin(int deliveredTotal, int change) = 0;
  // How Begin waits for the locks of the route's files (the door's: with a
  // carrier check and a time limit).
  virtual void SetLockPatience(const LockPatience& patience) { (void)patience; }
};

// A change the route has nothing to do for.
class NoDelivery final : public TimeDelivery {
 public:
  Delivery Deliver() override { return Delivery::Delivered; }
  void Undo() override {}
};

}  // namespace tempora
