#include "app/exchange_route.h"

#include <optional>

#include "app/exchange_file.h"
#include "machine/paths.h"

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
  void Undo() override { ReportToExchange(path_, -change_, patience_); }
  // Record 1 as it is and as the change leaves it; the path absolute, for
  // a completion that may run elsewhere (the tool).
  std::optional<FilePiece> IntentPiece() const override {
    const ExchangeRecordBytes& before = report_.BytesBefore();
    const ExchangeRecordBytes after = report_.BytesAfter(change_);
    return FilePiece{AbsolutePath(path_), 0,
                     std::string(reinterpret_cast<const char*>(before.data()), before.size()),
                     std::string(reinterpret_cast<const char*>(after.data()), after.size())};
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
  return dir == "/" ? "/doors.tmp" : dir + "/doors.tmp";
}

}  // namespace tempora
