#pragma once
// SFDOORS.DAT: the 33-line text drop file with TRUE/FALSE flags and the
// logon time in seconds since midnight.
#include <string>
#include <string_view>

#include "dropfile/drop_file.h"
#include "dropfile/time_keeping.h"

namespace tempora {

inline constexpr int kSfdoorsReadLocation = 120;
inline constexpr int kSfdoorsWriteLocation = 9945;
inline constexpr std::size_t kSfdoorsLines = 33;

// Fills the record from the file's bytes; `moment` gives today's date and
// the logon minute. Sets dropFileKind = SfdoorsDat. Throws Fault (location
// 120) for a number too large for its field.
void DecodeSfdoorsDat(std::string_view bytes, const ReadMoment& moment, SessionRecord& record);
// Lines 1 to 32, and line 33 when it is not empty.
std::string EncodeSfdoorsDat(const SessionRecord& record);

void ReadSfdoorsDat(SessionRecord& record, const DropFileContext& context);
void WriteSfdoorsDat(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
