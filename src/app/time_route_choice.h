#pragma once
// The sysop's choice of route on the command line, and the route it makes.
//
//   /TIME=EXCHANGE      the exchange file doors.tmp (the default)
//   /TIME=SBBS          what the most used Linux BBS reads back (sbbs_route.h)
//   /TIME=EXEC:program  the sysop's program run after every change
//                       (exec_route.h); a relative path is the door
//                       directory's, and no blank can stand in it
//   /TIME=NONE          nothing leaves the door; the bank still keeps accounts
//   /NWORK=dir          the exchange file is dir/doors.tmp, whatever the drop
//                       file says (a relative dir is the door directory's)
//
// The keywords and route names match in any case; paths keep theirs.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/time_route.h"

namespace tempora {

class Door;

enum class TimeRouteKind { Exchange, Sbbs, Exec, None };

struct TimeRouteChoice {
  TimeRouteKind kind = TimeRouteKind::Exchange;
  std::optional<std::string> nworkDir;  // /NWORK=
  std::string program;                  // /TIME=EXEC:

  bool operator==(const TimeRouteChoice&) const = default;
};

struct ParsedTimeRoute {
  TimeRouteChoice choice;
  // Why the command line names no route the door knows; empty when it does.
  std::string error;
};

ParsedTimeRoute ParseTimeRouteChoice(std::string_view commandLine);

// The route for the session `door` has started: the choice of its command
// line (which ParseTimeRouteChoice has accepted) applied to its drop file.
// Tells the sysop at once what the route cannot do for this session.
std::unique_ptr<TimeRoute> MakeTimeRoute(const TimeRouteChoice& choice, Door& door);

}  // namespace tempora
