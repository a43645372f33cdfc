#pragma once
// DOOR32.SYS: the 11-line drop file of current BBSes. It carries the line
// type and the socket handle; BBSes do not read it back, so it has no writer.
#include <string_view>

#include "dropfile/drop_file.h"
#include "dropfile/time_keeping.h"

namespace tempora {

inline constexpr int kDoor32ReadLocation = 35;
inline constexpr std::size_t kDoor32Lines = 11;

// Fills the record from the file's bytes; `moment` gives the logon time.
// Sets dropFileKind = Door32Sys. Throws Fault (location 35) for a number too
// large for its field.
void DecodeDoor32Sys(std::string_view bytes, const ReadMoment& moment, SessionRecord& record);

void ReadDoor32Sys(SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
