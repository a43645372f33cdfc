/*
 * Carries a change of the caller's time into the exchange file. Begin builds a delivery whose
 * report is opened at once, so the bytes before and after the change can be asked for ahead of
 * Deliver, which writes it.
 */
#include "app/exchange_route.h"

#include <optional>

#include "app/exchange_file.h"

namespace tempora {
namespace {

class ExchangeDelivery final : public TimeDelivery {
 public:
  ExchangeDelivery(const std::string& path, int change, const LockPatience& patience)
      : path_(path), change_(change), patience_(patience), report_(path, patience) {}

  Delivery Deliver() override {
    report_.Write(change_);
    return Delivery::Delivered;
  }
  // A new report of the opposite change, so +15 is undone by adding -15 and not by putting the old
  // bytes back.
  void Undo() override { ReportToExchange(path_, -change_, patience_); }
  // Record 1 as it is and as the change leaves it.
  std::optional<FilePiece> IntentPiece() const override {
    return FilePieceAt(path_, 0, report_.BytesBefore(), report_.BytesAfter(change_));
  }

 private:
  std::string path_;
  int change_;
  LockPatience patience_;
  ExchangeReport report_;
};

}  // namespace

std::unique_ptr<TimeDelivery> ExchangeRoute::Begin(int, int change) {
  return std::make_unique<ExchangeDelivery>(path_, change, patience_);
}

std::string ExchangePathFor(const std::optional<std::string>& nworkDir,
                            std::string_view mainDirPath) {
  if (!nworkDir) return ExchangeFilePath(mainDirPath);
  std::string dir = *nworkDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The root already ends in its slash and is kept apart; "/bbs//" is cut to "/bbs" and gives
  // "/bbs/doors.tmp".
  return dir == "/" ? "/doors.tmp" : dir + "/doors.tmp";
}

}  // namespace tempora
