#pragma once
// DORINFOx.DEF: the 13-line text drop file whose name carries the node.
#include <string>
#include <string_view>

#include "dropfile/drop_file.h"
#include "dropfile/time_keeping.h"

namespace tempora {

inline constexpr int kDorinfoReadLocation = 40;
inline constexpr int kDorinfoWriteLocation = 9940;
inline constexpr std::size_t kDorinfoLines = 13;

// Fills the record from the file's bytes; the node comes from the file
// name in `path`, the logon time from `moment`. Sets dropFileKind =
// DorinfoDef. Throws Fault (location 40) for a number too large for its field.
void DecodeDorinfoDef(std::string_view bytes, std::string_view path, const ReadMoment& moment,
                      SessionRecord& record);
// Lines 1 to 12, and line 13 when it is not empty.
std::string EncodeDorinfoDef(const SessionRecord& record);

void ReadDorinfoDef(SessionRecord& record, const DropFileContext& context);
void WriteDorinfoDef(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
