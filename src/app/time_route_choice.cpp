/*
 * Turns the /TIME= and /NWORK= options into a route choice, and the choice into the route object
 * the session uses. Parsing needs only the text and reports a bad option through the error string;
 * construction needs the started door, because the exchange path is worked out from its drop file
 * record too. The route that does nothing is defined here, the others in their own headers.
 */
#include "app/time_route_choice.h"

#include <unistd.h>

#include <array>

#include "app/exchange_route.h"
#include "app/exec_route.h"
#include "app/sbbs_route.h"
#include "door/command_line.h"
#include "door/door.h"
#include "dropfile/text_lines.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

class NoRoute final : public TimeRoute {
 public:
  std::string_view Name() const override { return "none"; }
  // The default capacity sets no bound on taking and says giving works, so this route causes no
  // refusal.
  TimeCapacity Capacity(int) const override { return {}; }
  std::unique_ptr<TimeDelivery> Begin(int, int) override { return std::make_unique<NoDelivery>(); }
};

struct RouteName {
  std::string_view name;
  TimeRouteKind kind;
};

// In capitals because the typed value is upper-cased before it is compared; EXEC is handled apart,
// as it carries a path.
constexpr std::array<RouteName, 3> kRouteNames = {{
    {"EXCHANGE", TimeRouteKind::Exchange},
    {"SBBS", TimeRouteKind::Sbbs},
    {"NONE", TimeRouteKind::None},
}};

// A directory the exchange file cannot be made in fails only at the first
// change; the sysop hears of it as soon as the session starts.
void NoteUnusableDirectory(const std::string& dir) {
  // Making a file in a directory takes both write and search permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    SysopNote("the exchange directory " + dir +
              " is missing or not writable: the first change of the caller's time will end the "
              "session");
  }
}

}  // namespace

ParsedTimeRoute ParseTimeRouteChoice(std::string_view commandLine) {
  ParsedTimeRoute parsed;
  if (std::optional<std::string> nwork = OptionValue(commandLine, "/NWORK=")) {
    if (nwork->empty()) {
      parsed.error = "/NWORK= needs a directory";
      return parsed;
    }
    parsed.choice.nworkDir = *nwork;
  }
  const std::optional<std::string> time = OptionValue(commandLine, "/TIME=");
  if (!time) return parsed;
  const std::string upper = UpperAscii(*time);
  constexpr std::string_view kExec = "EXEC:";
  if (upper.rfind(kExec, 0) == 0) {
    // Cut from the text as typed, so the path keeps its case: exec:bin/Notify gives bin/Notify.
    parsed.choice.program = time->substr(kExec.size());
    if (parsed.choice.program.empty()) {
      parsed.error = "/TIME=EXEC: needs the path of a program";
      return parsed;
    }
    parsed.choice.kind = TimeRouteKind::Exec;
    return parsed;
  }
  for (const RouteName& route : kRouteNames) {
    if (upper == route.name) {
      parsed.choice.kind = route.kind;
      return parsed;
    }
  }
  parsed.error = "/TIME=" + *time + ": not a time route (EXCHANGE, SBBS, EXEC:program or NONE)";
  return parsed;
}

std::unique_ptr<TimeRoute> MakeTimeRoute(const TimeRouteChoice& choice, Door& door) {
  switch (choice.kind) {
    case TimeRouteKind::None:
      return std::make_unique<NoRoute>();
    case TimeRouteKind::Sbbs:
      return std::make_unique<SbbsRoute>(door);
    case TimeRouteKind::Exec:
      return std::make_unique<ExecRoute>(choice.program, door);
    case TimeRouteKind::Exchange:
      break;
  }
  if (choice.nworkDir) NoteUnusableDirectory(*choice.nworkDir);
  return std::make_unique<ExchangeRoute>(ExchangePathFor(choice.nworkDir, door.record.mainDirPath));
}

}  // namespace tempora
