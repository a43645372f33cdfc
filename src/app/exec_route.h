#pragma once
// The route to a program of the sysop's: after every settled change the door
// runs it (no shell) and waits for it, at most kExecSeconds. Its arguments,
// kept in this order from one version to the next:
//
//   program TOTAL CHANGE NODE CALLER DROPFILE SESSION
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
//
// Standard input is /dev/null; what it writes is read and dropped (the
// first bytes go into the sysop note of a failure). Exit status 0 means the
// BBS has the change. Any other end (a status other than 0, a signal, no
// end within the time, a program that cannot be started) is a sysop note,
// and the change counts as not delivered: the bank takes it back, so the
// caller neither gains nor loses it, and the next run's TOTAL does not hold
// it. A program that applies TOTAL for SESSION (not CHANGE) also mends a run
// that did its work and was then killed.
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

  // One run of the program for a session total of `total`, `change` of it
  // new. NotDelivered after a sysop note when it did not succeed.
  Delivery Run(int total, int change);

 private:
  std::string program_;
  std::string node_;
  std::string caller_;
  std::string dropFile_;
  std::string session_;
  double timeoutSeconds_;
};

}  // namespace tempora
