#include "app/sbbs_route.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "display/error_report.h"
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

// The most DOOR.SYS line 42 holds as the BBS writes it.
constexpr long long kSbbsMostMinutesWritten = 32767;

RoutePart PartOf(SbbsTimeCarrier carrier) {
  return carrier == SbbsTimeCarrier::DoorSysCredits ? RoutePart::ReplacedDoorSys
                                                    : RoutePart::ReplacedModUser;
}

// The file the BBS reads back is replaced by rename (ReplaceFile): the
// intent learns the new file's name before the rename, so that the next
// session can tell whether it happened.
class RewriteDelivery final : public TimeDelivery {
 public:
  RewriteDelivery(SbbsRoute& route, SbbsTimeCarrier carrier, int after)
      : route_(route), carrier_(carrier), after_(after) {}
  void Describe(Intent& intent) const override { intent.route = PartOf(carrier_); }
  Delivery Deliver(IntentLog& log) override {
    route_.Write(after_,
                 [&](const std::string& newName) { log.Advance(IntentState::Renaming, newName); });
    return Delivery::Delivered;
  }

 private:
  SbbsRoute& route_;
  SbbsTimeCarrier carrier_;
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
      if (entryCredits_ == kSbbsMostMinutesWritten) {
        SysopNote(
            "/TIME=SBBS: DOOR.SYS line 42 is 32767, the most the BBS writes there: a caller "
            "with more Minutes keeps only 32767 after any DOOR.SYS door; the DOOR32.SYS "
            "route (MODUSER.DAT) keeps them all");
      }
      break;
    }
    case SbbsTimeCarrier::ModUserDat:
      break;
  }
  modUserPath_ = PathBeside(HostPath(record.dropFilePath), kModUserDatName);
  if (ModUserDatInTheWay()) return;
  // DOOR.SYS itself tells nothing of whether the BBS reads it back. An
  // empty MODUSER.DAT beside it does: the BBS deletes one before it starts a
  // door that may change the user's record, so the next session finds it
  // only when this door's changes are not read. Empty, it changes nothing
  // whatever reads it.
  if (carrier_ == SbbsTimeCarrier::DoorSysCredits) LeaveReadBackProbe();
}

bool SbbsRoute::ModUserDatInTheWay() {
  struct stat st {};
  if (::lstat(modUserPath_.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;
    SysopNote("/TIME=SBBS: " + modUserPath_ + ": " + std::strerror(errno) +
              ": no minute can be deposited, wagered or withdrawn in this session");
    carrier_ = SbbsTimeCarrier::None;
    return true;
  }
  carrier_ = SbbsTimeCarrier::None;
  // A link or a directory by that name is not a file the BBS left for the
  // door: nothing is written through it or in its place.
  if (!S_ISREG(st.st_mode)) {
    SysopNote("/TIME=SBBS: " + modUserPath_ +
              " is not a plain file: no minute can be deposited, wagered or withdrawn in this "
              "session");
    return true;
  }
  // The BBS deletes MODUSER.DAT before it starts a door whose changes it
  // reads, and after reading it: one found now was left by a door whose
  // changes it did not read, and it would not read this session's either.
  const std::string note =
      "/TIME=SBBS: " + modUserPath_ +
      " was there when the door started, so the BBS is not reading back what the door "
      "changes (set \"Program Can Modify User Data\" to Yes for the door in SCFG): no minute "
      "moves in this session";
  SysopNote(note);
  AppendErrorLogNote(note, door_.machine().clock);
  refusal_ = kNotReadBackText;
  return true;
}

void SbbsRoute::LeaveReadBackProbe() {
  UniqueFd probe(
      ::open(modUserPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!probe) {
    SysopNote("/TIME=SBBS: " + modUserPath_ + ": " + std::strerror(errno) +
              ": the next session cannot tell whether the BBS reads DOOR.SYS back");
  }
}

TimeCapacity SbbsRoute::Capacity(int deliveredTotal) const {
  switch (carrier_) {
    case SbbsTimeCarrier::None:
      return {0, false, refusal_};
    case SbbsTimeCarrier::DoorSysCredits: {
      const long long takeable = std::max(0LL, entryCredits_ + deliveredTotal);
      return {static_cast<int>(std::min<long long>(takeable, INT_MAX)), true, {}};
    }
    case SbbsTimeCarrier::ModUserDat:
      return {std::max(0, deliveredTotal), true, {}};
  }
  return {0, false, {}};
}

std::unique_ptr<TimeDelivery> SbbsRoute::Begin(int deliveredTotal, int change) {
  if (carrier_ == SbbsTimeCarrier::None) return std::make_unique<NoDelivery>();
  return std::make_unique<RewriteDelivery>(*this, carrier_, deliveredTotal + change);
}

// What the drop file's kind carries, whatever this session found at its
// start: a killed door's change is told by its kind's file even when this
// session cannot move minutes itself.
bool SbbsRoute::CanTell(RoutePart part) const {
  const SbbsTimeCarrier kinds = SbbsTimeCarrierFor(door_.record.dropFileKind);
  return kinds != SbbsTimeCarrier::None && part == PartOf(kinds);
}

bool SbbsRoute::Holds(const Intent& intent) {
  const std::string& name = intent.renamingFrom;
  const std::string replaced =
      intent.route == RoutePart::ReplacedDoorSys
          ? door_.record.dropFilePath
          : PathBeside(HostPath(door_.record.dropFilePath), kModUserDatName);
  // A rewrite in place leaves no sign: the BBS may hold the change.
  if (name.empty()) return true;
  // Only a name ReplaceFile makes for that file, in the directory it makes
  // it in: nothing the record says can reach another file.
  if (!IsReplacementName(replaced, name)) return true;
  const std::string path = ReplacementDirectory(replaced) + "/" + name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // Gone: renamed into place, so the BBS read the change. Any other
    // error tells nothing, and a change the BBS may hold is kept.
    return true;
  }
  // Still there: the BBS read the file from before. The new one was never
  // the BBS's and goes.
  if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
  return false;
}

void SbbsRoute::Write(int total, const std::function<void(const std::string&)>& beforeRename) {
  SessionRecord& record = door_.record;
  if (carrier_ == SbbsTimeCarrier::DoorSysCredits) {
    const long long credits = entryCredits_ + total;
    if (credits < INT32_MIN || credits > INT32_MAX)
      throw Fault(err::Overflow, kSbbsLocation, "time credits out of range");
    const std::int32_t before = record.doorSys.timeCredits;
    record.doorSys.timeCredits = static_cast<std::int32_t>(credits);
    try {
      DropFileContext context{door_.machine().clock,
                              [this](std::string_view name) { return door_.Environment(name); }};
      // The rename made known first.
      context.beforeRename = beforeRename;
      WriteDropFile(record, context);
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
                kSbbsLocation, beforeRename);
  }
}

}  // namespace tempora
