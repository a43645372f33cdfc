#pragma once
// The route for the most used Linux BBS: the caller's time goes back in what
// that BBS reads after the door (dropfile/sbbs_readback.h), rewritten after
// every settled change so that a door killed a moment later still hands it
// the right total.
//
//   DOOR.SYS     line 42 = the credits it gave at entry + the session's total,
//                in the whole drop file rewritten as the session end writes it
//   CALLINFO.BBS, SFDOORS.DAT, TRIBBS.SYS, DOOR32.SYS
//                MODUSER.DAT beside the drop file, line 9 = the session's
//                total (the credits are unknown: the door can take back only
//                what it has given)
//   other kinds  nothing: no minute can be taken or given
//
// The BBS never takes credits below 0, so what the bank may take (deposits,
// wagers) is bounded by what the BBS can take (Capacity).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/time_route.h"
#include "dropfile/sbbs_readback.h"

namespace tempora {

class Door;

class SbbsRoute final : public TimeRoute {
 public:
  // Looks at the drop file (its line 42) or MODUSER.DAT once, at start-up,
  // and tells the sysop what the route cannot do for this session.
  explicit SbbsRoute(Door& door);
  // What the caller reads when the BBS is not reading the door's changes.
  static constexpr std::string_view kNotReadBackText =
      "This BBS is not reading the bank's changes: no minutes can move!";

  std::string_view Name() const override { return "sbbs"; }
  TimeCapacity Capacity(int deliveredTotal) const override;
  std::unique_ptr<TimeDelivery> Begin(int deliveredTotal, int change) override;
  // A change this node's last door left while it replaced the file the BBS
  // reads back: the BBS holds it unless the new file is still there under
  // its temporary name (which then goes).
  bool CanTell(RoutePart part) const override;
  bool Holds(const Intent& intent) override;

  // Writes what the BBS reads back for a session total of `total` minutes,
  // telling `beforeRename` the new file's name (ReplaceFile). Throws
  // tempora::Fault, with the file as it was.
  void Write(int total, const std::function<void(const std::string&)>& beforeRename = {});

 private:
  // A MODUSER.DAT already there at start: the BBS is not reading the door's
  // changes (or the name is not a plain file). Tells the sysop and closes
  // the route; true when it did.
  bool ModUserDatInTheWay();
  // The empty MODUSER.DAT by which the next DOOR.SYS session learns whether
  // the BBS reads this one back.
  void LeaveReadBackProbe();

  Door& door_;
  SbbsTimeCarrier carrier_ = SbbsTimeCarrier::None;
  // Why nothing can move, for the caller; empty while the route works.
  std::string_view refusal_;
  // DOOR.SYS: the credits the BBS gave at entry.
  long long entryCredits_ = 0;
  // MODUSER.DAT: its path, and the lines and minutes it held at entry (a
  // file another door left is kept, this session's minutes added to it).
  std::string modUserPath_;
  std::vector<std::string> modUserLines_;
  long long modUserMinutesAtEntry_ = 0;
};

}  // namespace tempora
