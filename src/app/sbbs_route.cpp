#include "app/sbbs_route.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "door/door.h"
#include "dropfile/drop_file.h"
#include "dropfile/drop_file_io.h"
#include "dropfile/number_text.h"
#include "machine/fault.h"
#include "machine/paths.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

constexpr int kSbbsLocation = 0;

class RewriteDelivery final : public TimeDelivery {
 public:
  RewriteDelivery(SbbsRoute& route, int before, int after)
      : route_(route), before_(before), after_(after) {}
  Delivery Deliver() override {
    route_.Write(after_);
    return Delivery::Delivered;
  }
  void Undo() override { route_.Write(before_); }

 private:
  SbbsRoute& route_;
  int before_;
  int after_;
};

}  // namespace

SbbsRoute::SbbsRoute(Door& door) : door_(door) {
  const SessionRecord& record = door.record;
  // A LOCAL session has no drop file: its kind is None.
  carrier_ = SbbsTimeCarrierFor(record.dropFileKind);
  switch (carrier_) {
    case SbbsTimeCarrier::None:
      SysopNote(
          "/TIME=SBBS cannot carry the caller's time for this drop file: no minute can "
          "be deposited, wagered or withdrawn in this session");
      return;
    case SbbsTimeCarrier::DoorSysCredits: {
      // The write-back ends after line 33 when line 34 is empty (after 32
      // when 33 is): the BBS would find no line 42 in it.
      if (record.mainDirPath.empty() || record.genDirPath.empty()) {
        SysopNote(
            "/TIME=SBBS: DOOR.SYS line 33 or 34 is empty, so it is written back without "
            "line 42: no minute can be deposited, wagered or withdrawn in this session");
        carrier_ = SbbsTimeCarrier::None;
        return;
      }
      if (!record.doorSys.timeCreditsGiven) {
        SysopNote(
            "/TIME=SBBS: DOOR.SYS line 42 gives no time credits (missing or not a "
            "number): no minute can be deposited, wagered or withdrawn in this session");
        carrier_ = SbbsTimeCarrier::None;
        return;
      }
      entryCredits_ = record.doorSys.timeCredits;
      return;
    }
    case SbbsTimeCarrier::ModUserDat:
      break;
  }
  modUserPath_ = PathBeside(HostPath(record.dropFilePath), kModUserDatName);
  struct stat st {};
  if (::lstat(modUserPath_.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    SysopNote("/TIME=SBBS: " + modUserPath_ + ": " + std::strerror(errno) +
              ": no minute can be deposited, wagered or withdrawn in this session");
    carrier_ = SbbsTimeCarrier::None;
    return;
  }
  // A link or a directory by that name is not a file the BBS left for the
  // door: nothing is written through it or in its place.
  if (!S_ISREG(st.st_mode)) {
    SysopNote("/TIME=SBBS: " + modUserPath_ +
              " is not a plain file: no minute can be deposited, wagered or withdrawn in this "
              "session");
    carrier_ = SbbsTimeCarrier::None;
    return;
  }
  // Its size is looked at before it is read, and what was read after (it
  // may have grown in between).
  std::string bytes;
  if (static_cast<std::size_t>(st.st_size) <= kMaxModUserDatBytes)
    bytes = ReadFileBytes(modUserPath_, kSbbsLocation);
  if (static_cast<std::size_t>(st.st_size) > kMaxModUserDatBytes ||
      bytes.size() > kMaxModUserDatBytes) {
    SysopNote("/TIME=SBBS: " + modUserPath_ + " holds " + std::to_string(st.st_size) +
              " bytes, more than a MODUSER.DAT's " + std::to_string(kMaxModUserDatBytes) +
              ": it is left as it is, and no minute can be deposited, wagered or withdrawn in "
              "this session");
    carrier_ = SbbsTimeCarrier::None;
    return;
  }
  modUserLines_ = DecodeModUserDat(bytes);
  if (modUserLines_.size() >= kModUserDatMinutesLine)
    modUserMinutesAtEntry_ = ModUserDatMinutes(modUserLines_[kModUserDatMinutesLine - 1]);
  SysopNote("/TIME=SBBS: " + modUserPath_ +
            " was there before the door (is \"Program Can Modify User Data\" on for it?): its "
            "lines are kept and this session's minutes added to line 9");
}

TimeCapacity SbbsRoute::Capacity(int deliveredTotal) const {
  switch (carrier_) {
    case SbbsTimeCarrier::None:
      return {0, false};
    case SbbsTimeCarrier::DoorSysCredits: {
      const long long takeable = std::max(0LL, entryCredits_ + deliveredTotal);
      return {static_cast<int>(std::min<long long>(takeable, INT_MAX)), true};
    }
    case SbbsTimeCarrier::ModUserDat:
      return {std::max(0, deliveredTotal), true};
  }
  return {0, false};
}

std::unique_ptr<TimeDelivery> SbbsRoute::Begin(int deliveredTotal, int change) {
  if (carrier_ == SbbsTimeCarrier::None) return std::make_unique<NoDelivery>();
  return std::make_unique<RewriteDelivery>(*this, deliveredTotal, deliveredTotal + change);
}

void SbbsRoute::Write(int total) {
  SessionRecord& record = door_.record;
  if (carrier_ == SbbsTimeCarrier::DoorSysCredits) {
    const long long credits = entryCredits_ + total;
    if (credits < INT32_MIN || credits > INT32_MAX)
      throw Fault(err::Overflow, kSbbsLocation, "time credits out of range");
    const std::int32_t before = record.doorSys.timeCredits;
    record.doorSys.timeCredits = static_cast<std::int32_t>(credits);
    try {
      WriteDropFile(record, DropFileContext{door_.machine().clock, [this](std::string_view name) {
                                              return door_.Environment(name);
                                            }});
    } catch (const Fault&) {
      record.doorSys.timeCredits = before;
      throw;
    }
    return;
  }
  if (carrier_ == SbbsTimeCarrier::ModUserDat) {
    ReplaceFile(modUserPath_,
                EncodeModUserDat(modUserLines_, AddMinutesSaturating(modUserMinutesAtEntry_, total),
                                 record.dropFileLineEnd),
                kSbbsLocation);
  }
}

}  // namespace tempora
