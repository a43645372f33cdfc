#pragma once
// GTUSER.BBS: the one-line drop file whose fields are cut at blanks. It names
// neither port nor node (the configuration file does) and is not written back.
#include <cstdint>
#include <string_view>

#include "dropfile/drop_file.h"
#include "dropfile/time_keeping.h"

namespace tempora {

inline constexpr int kGtuserReadLocation = 45;

// Security level from the first character of the line.
std::int32_t GtuserSecurityLevel(char first);

// Fills the record from the file's bytes. `moment` is now (for the minutes
// left); port and node come from the configuration (below 1 counts as 1).
// Sets dropFileKind = GtuserBbs. A line that cannot be cut into its fields
// throws Fault(err::IllegalFunctionCall, 45); a number too large for its
// field Fault(err::Overflow, 45).
void DecodeGtuserBbs(std::string_view bytes, const ReadMoment& moment, std::int16_t configPort,
                     std::int16_t configNode, SessionRecord& record);

void ReadGtuserBbs(SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
