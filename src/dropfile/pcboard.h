#pragma once
// PCBOARD.SYS with PCBOARD.DAT and the USERS file, and USERS.SYS.
#include "dropfile/drop_file.h"

namespace tempora {

void ReadPcboardSys(SessionRecord& record, const DropFileContext& context);
void WritePcboardSys(const SessionRecord& record, const DropFileContext& context);
void ReadUsersSys(SessionRecord& record, const DropFileContext& context);
void WriteUsersSys(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
