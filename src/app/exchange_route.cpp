/*
 * Begin opens doors.tmp and locks its record, Describe puts the record's bytes before and after
 * the change into the intent, and Deliver writes the change and releases the lock.
 */
#include "app/exchange_route.h"

#include <optional>
#include <string>

#include "app/exchange_file.h"

namespace tempora {
namespace {

class ExchangeDelivery final : public TimeDelivery {
 public:
  ExchangeDelivery(const std::string& path, int change, const LockPatience& patience)
      : change_(change), report_(path, patience) {}

  // Record 1 as it is and as the change leaves it: a piece the next session
  // completes from its bytes.
  void Describe(Intent& intent) const override {
    intent.exchange =
        ExchangePiece{PieceBytes(report_.BytesBefore()), PieceBytes(report_.BytesAfter(change_))};
  }
  Delivery Deliver(IntentLog&) override {
    // A failed write leaves as a Fault, so this route never answers NotDelivered.
    report_.Write(change_);
    return Delivery::Delivered;
  }

 private:
  int change_;
  ExchangeReport report_;
};

}  // namespace

std::unique_ptr<TimeDelivery> ExchangeRoute::Begin(int, int change) {
  return std::make_unique<ExchangeDelivery>(path_, change, patience_);
}

std::string ExchangePathFor(const std::optional<std::string>& nworkDir,
                            std::string_view mainDirPath) {
  if (!nworkDir) return ExchangeFilePath(mainDirPath);
  // Trailing slashes go, but a lone "/" stays: "/bbs/nwork//" gives "/bbs/nwork/doors.tmp", "/"
  // gives "/doors.tmp".
  std::string dir = *nworkDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir == "/" ? "/doors.tmp" : dir + "/doors.tmp";
}

}  // namespace tempora
