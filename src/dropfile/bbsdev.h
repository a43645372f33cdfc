#pragma once
// BBSDEV.DRP: 19 lines of UTF-8 that newer BBSes write beside (or instead of)
// DOOR32.SYS. The BBS names it in the BBSDEV_DRP environment variable and
// deletes it after the door, so it is read only, never written back.
#include <cstdint>
#include <optional>
#include <string_view>

#include "dropfile/drop_file.h"
#include "dropfile/time_keeping.h"

namespace tempora {

inline constexpr int kBbsdevReadLocation = 36;
inline constexpr std::size_t kBbsdevLines = 19;
inline constexpr std::string_view kBbsdevVariable = "BBSDEV_DRP";
// Minutes for a caller whose file gives no logoff time: what BBSes without a
// per-call limit write into their other drop files, small enough that its
// seconds still fit 16 bits for the programs that count in seconds.
inline constexpr std::int16_t kBbsdevUnlimitedMinutes = 546;

// Whole minutes from `nowEpoch` (seconds since 1970, UTC) to a logoff time
// written YYYY-MM-DDTHH:MM:SSZ, held to 0..32767; nullopt when the text is
// no such time.
std::optional<std::int16_t> MinutesUntilLogoff(std::string_view logoff, std::int64_t nowEpoch);

// Fills the record from the file's bytes; `moment` gives the logon time and
// `nowEpoch` the moment line 11 is measured from. Sets dropFileKind =
// BbsdevDrp. Texts shown to the caller or the sysop become CP437.
void DecodeBbsdevDrp(std::string_view bytes, const ReadMoment& moment, std::int64_t nowEpoch,
                     SessionRecord& record);

// Reads the file the BBSDEV_DRP variable names, or record.dropFilePath when
// the variable is unset; record.dropFilePath becomes the path read.
void ReadBbsdevDrp(SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
