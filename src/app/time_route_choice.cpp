#include "app/time_route_choice.h"

#include <unistd.h>

#include <array>

#include "app/exchange_route.h"
#include "door/command_line.h"
#include "door/door.h"
#include "dropfile/text_lines.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

class NoRoute final : public TimeRoute {
 public:
  std::string_view Name() const override { return "none"; }
  TimeCapacity Capacity(int) const override { return {}; }
  std::unique_ptr<TimeDelivery> Begin(int, int) override { return std::make_unique<NoDelivery>(); }
};

struct RouteName {
  std::string_view name;
  TimeRouteKind kind;
};

constexpr std::array<RouteName, 2> kRouteNames = {{
    {"EXCHANGE", TimeRouteKind::Exchange},
    {"NONE", TimeRouteKind::None},
}};

// A directory the exchange file cannot be made in fails only at the first
// change; the sysop hears of it as soon as the session starts.
void NoteUnusableDirectory(const std::string& dir) {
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
  for (const RouteName& route : kRouteNames) {
    if (upper == route.name) {
      parsed.choice.kind = route.kind;
      return parsed;
    }
  }
  parsed.error = "/TIME=" + *time + ": not a time route (EXCHANGE or NONE)";
  return parsed;
}

std::unique_ptr<TimeRoute> MakeTimeRoute(const TimeRouteChoice& choice, const Door& door) {
  switch (choice.kind) {
    case TimeRouteKind::None:
      return std::make_unique<NoRoute>();
    case TimeRouteKind::Exchange:
      break;
  }
  if (choice.nworkDir) NoteUnusableDirectory(*choice.nworkDir);
  return std::make_unique<ExchangeRoute>(ExchangePathFor(choice.nworkDir, door.record.mainDirPath));
}

}  // namespace tempora
