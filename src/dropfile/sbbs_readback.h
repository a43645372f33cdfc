#pragma once
// What the most used Linux BBS reads back from a door's drop-file directory
// after the door, by drop-file kind, when its sysop lets the door change the
// caller's record ("Program Can Modify User Data"):
//
//   DOOR.SYS                line 42 as the caller's new time-credit balance,
//                           when the line starts with a digit
//   CALLINFO.BBS, SFDOORS.DAT, TRIBBS.SYS, DOOR32.SYS
//                           MODUSER.DAT beside the drop file, deleted after
//                           reading: up to 17 lines, each optional (an empty
//                           line changes nothing); line 9 a signed number of
//                           minutes added to the caller's credits
//   the other kinds         nothing that holds time
//
// It never takes credits below 0, so a door can take back at most the
// credits it was given plus what it has added since.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/session_record.h"

namespace tempora {

enum class SbbsTimeCarrier { None, DoorSysCredits, ModUserDat };

SbbsTimeCarrier SbbsTimeCarrierFor(DropFileKind kind);

inline constexpr std::string_view kModUserDatName = "MODUSER.DAT";
inline constexpr std::size_t kModUserDatLines = 17;
inline constexpr std::size_t kModUserDatMinutesLine = 9;
inline constexpr std::size_t kDoorSysCreditsLine = 42;

// The most a MODUSER.DAT the door takes up may hold: its 17 lines are short
// fields. A bigger one is no file the BBS wrote for the door; it is left
// alone, not cut down to what fits.
inline constexpr std::size_t kMaxModUserDatBytes = 64 * 1024;

// Line 9 of a MODUSER.DAT as minutes: a whole number as written, or the
// number that the BBS's reader takes from other text; one beyond the 64-bit
// range is its end (never a wrapped number).
long long ModUserDatMinutes(std::string_view text);
// a + b, at the end of the 64-bit range when the sum lies beyond it.
long long AddMinutesSaturating(long long a, long long b);

// The lines of a MODUSER.DAT as read (at most 17, trailing empty lines
// dropped).
std::vector<std::string> DecodeModUserDat(std::string_view bytes);
// `lines` with line 9 set to `minutes` (signed), at least 9 lines, each
// followed by `lineEnd`.
std::string EncodeModUserDat(std::vector<std::string> lines, long long minutes,
                             std::string_view lineEnd);

}  // namespace tempora
