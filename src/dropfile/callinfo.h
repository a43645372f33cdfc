#pragma once
// CALLINFO.BBS: the 36-line text drop file with a one-digit speed code.
#include <string>
#include <string_view>

#include "dropfile/drop_file.h"

namespace tempora {

inline constexpr int kCallinfoReadLocation = 20;
inline constexpr int kCallinfoWriteLocation = 9920;
inline constexpr std::size_t kCallinfoLines = 36;

// Fills the record from the file's bytes; sets dropFileKind = CallinfoBbs.
// Throws Fault (location 20) for a number too large for its field.
void DecodeCallinfoBbs(std::string_view bytes, SessionRecord& record);
// All 36 lines, the optional ones too.
std::string EncodeCallinfoBbs(const SessionRecord& record);

void ReadCallinfoBbs(SessionRecord& record, const DropFileContext& context);
void WriteCallinfoBbs(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
