#pragma once
// USERINFO.DAT: the 19-line text file that comes with a DOOR.SYS in the same
// directory. DOOR.SYS is read first; USERINFO.DAT's lines replace some of its
// values, and only USERINFO.DAT is written back.
#include <string>
#include <string_view>

#include "dropfile/drop_file.h"

namespace tempora {

inline constexpr int kUserinfoReadLocation = 75;
inline constexpr int kUserinfoWriteLocation = 9950;
inline constexpr std::size_t kUserinfoLines = 19;

// Fills the record from the file's bytes (over what DOOR.SYS gave); sets
// dropFileKind = UserinfoDat. Throws Fault (location 75) for a number too
// large for its field.
void DecodeUserinfoDat(std::string_view bytes, SessionRecord& record);
std::string EncodeUserinfoDat(const SessionRecord& record);

// The DOOR.SYS that goes with the USERINFO.DAT at `path`: the same
// directory, the name in the case of the given one (door.sys beside
// userinfo.dat).
std::string CompanionDoorSysPath(std::string_view path);

// Reads the companion DOOR.SYS, then record.dropFilePath.
void ReadUserinfoDat(SessionRecord& record, const DropFileContext& context);
void WriteUserinfoDat(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
