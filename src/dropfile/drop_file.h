#pragma once
// The drop-file kinds: which reader and writer a drop-file path selects, and
// the one entry each for reading at start-up and writing back at the end.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dropfile/session_record.h"
#include "machine/clock.h"
#include "machine/fault.h"

namespace tempora {

// What a reader or writer needs from outside: the clock (logon time when a
// format has none, today's date) and the environment (PCBDAT and friends).
struct DropFileContext {
  Clock& clock;
  std::function<std::string(std::string_view name)> getenv;  // empty when unset
  // GTUSER.BBS names neither port nor node; configuration lines 5 and 6 do.
  // Values below 1 (or lines the file lacks, left 0) count as 1.
  std::int16_t configPort = 0;
  std::int16_t configNode = 0;
};

// The drop file (or a file it names) does not exist: the framework shows
// "Error reading System File!!", then reports error 53 at `location()`.
class MissingDropFile : public Fault {
 public:
  explicit MissingDropFile(int location)
      : Fault(err::FileNotFound, location, "drop file missing") {}
};

// Throws MissingDropFile(location) when `path` is empty or FileExists says
// the file cannot be opened for reading.
void RequireDropFile(std::string_view path, int location);

// The kind a drop-file path selects (upper-cased and trimmed, tested in the
// fixed order), or DropFileKind::None.
DropFileKind KindForPath(std::string_view path);

// Runs the reader of `kind` on record.dropFilePath; it fills the record and
// sets record.dropFileKind. Throws MissingDropFile or Fault. For USERINFO.DAT
// the DOOR.SYS of the same directory is read first.
void ReadDropFile(DropFileKind kind, SessionRecord& record, const DropFileContext& context);

// True when the kind has a writer (GTUSER.BBS and DOOR32.SYS have none).
bool HasWriter(DropFileKind kind);
// Writes the record back through the writer of record.dropFileKind; does
// nothing for a kind without a writer. A kind that is no drop-file format
// (None) throws Fault(err::IllegalFunctionCall): the framework tests the kind
// first and shows its own notice for it.
void WriteDropFile(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
