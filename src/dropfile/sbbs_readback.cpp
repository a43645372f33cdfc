/*
 * Tells which file can carry a time change back to the BBS for a drop-file kind, and converts
 * MODUSER.DAT between its bytes and a list of lines. It does no file access itself.
 */
#include "dropfile/sbbs_readback.h"

#include <array>

#include "dropfile/door_sys.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

struct KindCarrier {
  DropFileKind kind;
  SbbsTimeCarrier carrier;
};

// Kinds not listed carry nothing.
constexpr std::array<KindCarrier, 5> kCarriers = {{
    {DropFileKind::DoorSys, SbbsTimeCarrier::DoorSysCredits},
    {DropFileKind::CallinfoBbs, SbbsTimeCarrier::ModUserDat},
    {DropFileKind::SfdoorsDat, SbbsTimeCarrier::ModUserDat},
    {DropFileKind::TribbsSys, SbbsTimeCarrier::ModUserDat},
    {DropFileKind::Door32Sys, SbbsTimeCarrier::ModUserDat},
}};

}  // namespace

// The first matching table entry decides; a kind without one yields None.
SbbsTimeCarrier SbbsTimeCarrierFor(DropFileKind kind) {
  for (const KindCarrier& entry : kCarriers) {
    if (entry.kind == kind) return entry.carrier;
  }
  return SbbsTimeCarrier::None;
}

// Empty lines between filled ones stay, since a line's position gives its meaning.
std::vector<std::string> DecodeModUserDat(std::string_view bytes) {
  std::vector<std::string> lines = SplitLines(bytes, kModUserDatLines, false);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string EncodeModUserDat(std::vector<std::string> lines, long long minutes,
                             std::string_view lineEnd) {
  // Padding comes before the indexing below: two lines grow to nine, with 3 to 8 empty, while a
  // longer list keeps its tail.
  if (lines.size() < kModUserDatMinutesLine) lines.resize(kModUserDatMinutesLine);
  lines[kModUserDatMinutesLine - 1] = std::to_string(minutes);
  return JoinLines(lines, lineEnd);
}

}  // namespace tempora
