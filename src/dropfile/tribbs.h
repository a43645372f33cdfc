#pragma once
// TRIBBS.SYS: the 18-line text drop file whose lines are used as read,
// untrimmed, and which names the sysop.
#include <string>
#include <string_view>

#include "dropfile/drop_file.h"
#include "dropfile/time_keeping.h"

namespace tempora {

inline constexpr int kTribbsReadLocation = 73;
inline constexpr int kTribbsWriteLocation = 9935;
inline constexpr std::size_t kTribbsLines = 18;

// Fills the record from the file's bytes; `moment` gives the logon time.
// Sets dropFileKind = TribbsSys. Throws Fault (location 73) for a number too
// large for its field.
void DecodeTribbsSys(std::string_view bytes, const ReadMoment& moment, SessionRecord& record);
std::string EncodeTribbsSys(const SessionRecord& record);

void ReadTribbsSys(SessionRecord& record, const DropFileContext& context);
void WriteTribbsSys(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
