#pragma once
// The route to a program of the sysop's: after every settled change the door
// runs it (no shell) and waits for it, at most kExecSeconds. Its arguments,
// kept in this order from one version to the next:
//
//   program TOTAL CHANGE NODE CALLER DROPFILE SESSION SEQUENCE
//
//   TOTAL     the session's total adjustment now, in minutes, signed
//             (positive: more time for the caller)
//   CHANGE    this change, signed: TOTAL minus the total of the last run
//             that succeeded
//   NODE      the node number
//   CALLER    the caller's name from the drop file
//   DROPFILE  the drop file's path, as configuration line 1 gives it
//   SESSION   a text that is the same for every run of one session and
//             differs between sessions ("pid@mm-dd-yyyyThh:mm:ss")
//   SEQUENCE  the number of this change within SESSION, from 1
//
// SESSION and SEQUENCE together are the change's identity. Standard input
// is /dev/null; what it writes is read and dropped (the first bytes go into
// the sysop note of a failure). Exit status 0 means the BBS has the change.
// Any other end (a status other than 0, a signal, no end within the time, a
// program that cannot be started) is a sysop note, and the change counts as
// not delivered: the bank takes it back, so the caller neither gains nor
// loses it, and the next run's TOTAL does not hold it.
//
// A door stopped (killed, the machine down, a write that failed) after the
// change was settled and before the program's success was recorded leaves
// it pending: the node's next session with this route runs the program
// again with the same TOTAL, CHANGE, NODE, CALLER, DROPFILE, SESSION and
// SEQUENCE, and keeps or takes back the change as that run says. So the
// program may be run twice for one change: one that applies TOTAL for
// SESSION (the latest total wins) or applies each identity once (a second
// run of a SESSION and SEQUENCE it has seen exits 0 doing nothing) is
// correct; one that applies CHANGE every time it is run is not.
#include <cstdint>
#include <memory>
#include <string>

#include "app/time_route.h"

namespace tempora {

class Door;

inline constexpr double kExecSeconds = 5;

class ExecRoute final : public TimeRoute {
 public:
  // Tells the sysop at once when `program` is no file the door can run.
  ExecRoute(std::string program, Door& door, double timeoutSeconds = kExecSeconds);
  std::string_view Name() const override { return "exec"; }
  TimeCapacity Capacity(int) const override { return {}; }
  std::unique_ptr<TimeDelivery> Begin(int deliveredTotal, int change) override;
  // This node's pending change, delivered again.
  bool CanTell(RoutePart part) const override { return part == RoutePart::Exec; }
  bool Holds(const Intent& intent) override;

  // One run of the program for `change` (`again`: a pending one delivered
  // again). NotDelivered after a sysop note when it did not succeed.
  Delivery Run(const ExecRun& change, bool again = false);

 private:
  std::string program_;
  std::string node_;
  std::string caller_;
  std::string dropFile_;
  std::string session_;
  std::uint32_t sequence_ = 0;  // the last change's SEQUENCE
  double timeoutSeconds_;
};

}  // namespace tempora
