#pragma once
// Where the minutes the bank moves go: the route that hands every settled
// change of the caller's time to the BBS the door runs under. The bank keeps
// its own running total (SessionAdjustment); a route is told that total and
// each change of it, and is the only part that knows how this BBS learns it.
//
// A change travels in two steps, so that the account file can be written
// between them: Begin prepares it (whatever can fail before anything is
// written fails there, such as the lock of the exchange record), Deliver
// hands it over. Before either writes, the delivery says in the change's
// intent record (intent_record.h) what a later session needs to complete
// it: the exchange record's bytes, or what the route will do. A change that
// is not delivered leaves the BBS holding what it held before; once Deliver
// has returned, the BBS holds it, whatever fails after.
//
//   std::unique_ptr<TimeDelivery> delivery = route.Begin(delivered, change);
//   delivery->Describe(intent);  log.Begin(intent);
//   accountFile.Write(...);
//   if (delivery->Deliver(log) == Delivery::NotDelivered) { ...undo the account... }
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
  // Puts into `intent` what the route will do (the exchange record's bytes,
  // the route's part): what the next session needs to finish the change or
  // to tell whether the BBS holds it. Throws Fault 6 for a total the route
  // cannot carry, with nothing written.
  virtual void Describe(Intent& intent) const { (void)intent; }
  // Hands the change to the BBS, appending to `log` the states the next
  // session needs to tell how far it got. Throws tempora::Fault when the
  // session cannot go on; then, as after NotDelivered, the BBS holds what it
  // held before Begin.
  virtual Delivery Deliver(IntentLog& log) = 0;
};

// A route is also the witness (intent_record.h) of its own node's changes
// that a killed door left half-done.
class TimeRoute : public DeliveryWitness {
 public:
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
  Delivery Deliver(IntentLog&) override { return Delivery::Delivered; }
};

}  // namespace tempora
