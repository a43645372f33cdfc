#pragma once
// The exchange-file route: every change is added to the total in record 1
// of doors.tmp (exchange_file.h), which the BBS applies after the door.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/time_route.h"

namespace tempora {

class ExchangeRoute final : public TimeRoute {
 public:
  explicit ExchangeRoute(std::string path) : path_(std::move(path)) {}
  std::string_view Name() const override { return "exchange"; }
  // The exchange file sets no bound of its own.
  TimeCapacity Capacity(int) const override { return {}; }
  // Opens the file and locks record 1 (ExchangeReport); Deliver adds the
  // change.
  std::unique_ptr<TimeDelivery> Begin(int deliveredTotal, int change) override;
  // A killed door's change of the exchange record is completed in this
  // session's exchange file.
  std::optional<std::string> ExchangeFile() const override { return path_; }
  void SetLockPatience(const LockPatience& patience) override { patience_ = patience; }

 private:
  std::string path_;
  LockPatience patience_;
};

// The exchange file's path: `dir`/doors.tmp when the sysop named the
// directory (/NWORK=; a relative one stays relative to the door's directory),
// otherwise the one under the BBS's main directory (ExchangeFilePath).
std::string ExchangePathFor(const std::optional<std::string>& nworkDir,
                            std::string_view mainDirPath);

}  // namespace tempora
