#pragma once
// DOOR.SYS: the 52-line text drop file.
#include <string>
#include <string_view>

#include "dropfile/drop_file.h"
#include "dropfile/time_keeping.h"

namespace tempora {

inline constexpr int kDoorSysReadLocation = 30;
inline constexpr int kDoorSysWriteLocation = 9930;
inline constexpr std::size_t kDoorSysLines = 52;

// Fills the record from the file's bytes and sets dropFileKind = DoorSys.
// `moment` gives the logon time when line 44 is empty. Throws Fault (location
// 30) for a number too large for its field.
void DecodeDoorSys(std::string_view bytes, const ReadMoment& moment, SessionRecord& record);
// The file the record writes back: 32 lines when mainDirPath is empty, 33
// when genDirPath is empty, else 52.
std::string EncodeDoorSys(const SessionRecord& record);

// The file layer: record.dropFilePath read and written.
void ReadDoorSys(SessionRecord& record, const DropFileContext& context);
void WriteDoorSys(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
