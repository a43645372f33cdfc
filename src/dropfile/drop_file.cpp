#include "dropfile/drop_file.h"

#include <array>

#include "dropfile/bbsdev.h"
#include "dropfile/callinfo.h"
#include "dropfile/door32.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo.h"
#include "dropfile/gtuser.h"
#include "dropfile/pcboard.h"
#include "dropfile/sfdoors.h"
#include "dropfile/text_lines.h"
#include "dropfile/tribbs.h"
#include "dropfile/userinfo.h"

namespace tempora {
namespace {

using Reader = void (*)(SessionRecord&, const DropFileContext&);
using Writer = void (*)(const SessionRecord&, const DropFileContext&);

struct KindEntry {
  DropFileKind kind;
  bool (*selects)(std::string_view upperPath);
  Reader read;
  Writer write;  // null: nothing is written back
};

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Tested in this order on the upper-cased path: the first entry whose test
// matches selects the kind. DOOR32.SYS does not end in "DOOR.SYS", so its
// place after the others is safe. A null writer: nothing is written back.
constexpr std::array<KindEntry, 11> kKinds = {{
    {DropFileKind::PcboardSys, [](std::string_view p) { return EndsWith(p, "PCBOARD.SYS"); },
     ReadPcboardSys, WritePcboardSys},
    {DropFileKind::UsersSys, [](std::string_view p) { return EndsWith(p, "USERS.SYS"); },
     ReadUsersSys, WriteUsersSys},
    {DropFileKind::DoorSys, [](std::string_view p) { return EndsWith(p, "DOOR.SYS"); }, ReadDoorSys,
     WriteDoorSys},
    {DropFileKind::CallinfoBbs, [](std::string_view p) { return EndsWith(p, "CALLINFO.BBS"); },
     ReadCallinfoBbs, WriteCallinfoBbs},
    {DropFileKind::DorinfoDef,
     [](std::string_view p) { return Right(p, 12).find("DORINFO") != std::string_view::npos; },
     ReadDorinfoDef, WriteDorinfoDef},
    {DropFileKind::SfdoorsDat, [](std::string_view p) { return EndsWith(p, "SFDOORS.DAT"); },
     ReadSfdoorsDat, WriteSfdoorsDat},
    {DropFileKind::UserinfoDat, [](std::string_view p) { return EndsWith(p, "USERINFO.DAT"); },
     ReadUserinfoDat, WriteUserinfoDat},
    {DropFileKind::GtuserBbs, [](std::string_view p) { return EndsWith(p, "GTUSER.BBS"); },
     ReadGtuserBbs, nullptr},
    {DropFileKind::TribbsSys, [](std::string_view p) { return EndsWith(p, "TRIBBS.SYS"); },
     ReadTribbsSys, WriteTribbsSys},
    {DropFileKind::Door32Sys, [](std::string_view p) { return EndsWith(p, "DOOR32.SYS"); },
     ReadDoor32Sys, nullptr},
    {DropFileKind::BbsdevDrp, [](std::string_view p) { return EndsWith(p, "BBSDEV.DRP"); },
     ReadBbsdevDrp, nullptr},
}};

const KindEntry* EntryFor(DropFileKind kind) {
  for (const KindEntry& entry : kKinds) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

}  // namespace

DropFileKind KindForPath(std::string_view path) {
  std::string upper = UpperAscii(TrimBlanks(path));
  for (const KindEntry& entry : kKinds) {
    if (entry.selects(upper)) return entry.kind;
  }
  return DropFileKind::None;
}

void ReadDropFile(DropFileKind kind, SessionRecord& record, const DropFileContext& context) {
  const KindEntry* entry = EntryFor(kind);
  if (entry == nullptr)
    throw Fault(err::IllegalFunctionCall, 0, "no reader for this drop-file kind");
  entry->read(record, context);
}

bool HasWriter(DropFileKind kind) {
  const KindEntry* entry = EntryFor(kind);
  return entry != nullptr && entry->write != nullptr;
}

void WriteDropFile(const SessionRecord& record, const DropFileContext& context) {
  const KindEntry* entry = EntryFor(record.dropFileKind);
  if (entry == nullptr)
    throw Fault(err::IllegalFunctionCall, 180, "no writer for this drop-file kind");
  if (entry->write != nullptr) entry->write(record, context);
}

}  // namespace tempora
