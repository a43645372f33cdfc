// Stand-ins until the PCBoard readers and writers land; they refuse the kind.
#include "dropfile/pcboard.h"

namespace tempora {

void ReadPcboardSys(SessionRecord&, const DropFileContext&) { throw Fault(err::IllegalFunctionCall, 50); }
void WritePcboardSys(const SessionRecord&, const DropFileContext&) { throw Fault(err::IllegalFunctionCall, 50); }
void ReadUsersSys(SessionRecord&, const DropFileContext&) { throw Fault(err::IllegalFunctionCall, 50); }
void WriteUsersSys(const SessionRecord&, const DropFileContext&) { throw Fault(err::IllegalFunctionCall, 50); }

}  // namespace tempora
