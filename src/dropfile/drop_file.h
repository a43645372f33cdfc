#pragma once
// The drop-file kinds: which reader and writer a drop-file path selects, and
// the one entry each for reading at start-up and writing back at the end.
#include <cstdint>
#include <functional>
#include <span>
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
  // A text drop file is replaced by rename (ReplaceFile): told the new
  // file's name before the rename, when set.
  std::function<void(const std::string& newName)> beforeRename = nullptr;
};

// The drop file (or a file it names) does not exist: the framework shows
// "Error reading System File!!", then reports error 53 at `location()`.
class MissingDropFile : public Fault {
 public:
  explicit MissingDropFile(int location, std::string_view path = {})
      : Fault(err::FileNotFound, location,
              path.empty() ? std::string("drop file missing")
                           : "drop file " + std::string(path) + ": not found") {}
};

// How a drop-file path names its kind, tested on the upper-cased, trimmed
// path.
enum class NameMatch : std::uint8_t {
  Ending,        // the path ends in the name
  InLastTwelve,  // the name stands among the path's last 12 characters
};

// Everything about one drop-file kind. Adding a format is its reader (and
// writer) and one row of DropFileFormats().
struct DropFileFormat {
  DropFileKind kind;
  std::string_view name;
  NameMatch match;
  // The name in the "Configuration error!" list; empty: not listed.
  std::string_view listedName;
  // Fills the record from record.dropFilePath and sets record.dropFileKind.
  void (*read)(SessionRecord& record, const DropFileContext& context);
  // Writes the record back; null for a read-only kind.
  void (*write)(const SessionRecord& record, const DropFileContext& context);
  // The record carries PCBoard's sysop flag (shown on the status line, set
  // by the sysop's keys).
  bool hasSysopFlag;
  // The location number of the reader's errors.
  int readLocation;
};

// Every drop-file kind, in the order of the "Configuration error!" list.
std::span<const DropFileFormat> DropFileFormats();

// The row of `kind` in DropFileFormats(), or null for DropFileKind::None.
const DropFileFormat* FormatOf(DropFileKind kind);

// The kind a drop-file path selects (upper-cased and trimmed), or
// DropFileKind::None. No path is selected by two kinds.
DropFileKind KindForPath(std::string_view path);

// Runs the reader of `kind` on record.dropFilePath; it fills the record and
// sets record.dropFileKind. Throws MissingDropFile or Fault. For USERINFO.DAT
// the DOOR.SYS of the same directory is read first. A caller's name that is
// empty (or blanks only) is refused as error 62 at the reader's location:
// every such caller would otherwise share one account.
void ReadDropFile(DropFileKind kind, SessionRecord& record, const DropFileContext& context);

// True when the kind has a writer (GTUSER.BBS and DOOR32.SYS have none).
bool HasWriter(DropFileKind kind);
// True for a drop-file kind that is read only: nothing is written back.
// None is no kind, so not read only.
bool IsReadOnly(DropFileKind kind);
// True when the kind's record carries the PCBoard sysop flag.
bool HasSysopFlag(DropFileKind kind);
// Writes the record back through the writer of record.dropFileKind; does
// nothing for a kind without a writer. A kind that is no drop-file format
// (None) throws Fault(err::IllegalFunctionCall): the framework tests the kind
// first and shows its own notice for it.
void WriteDropFile(const SessionRecord& record, const DropFileContext& context);

}  // namespace tempora
