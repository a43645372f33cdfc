#pragma once
// PCBOARD.SYS with PCBOARD.DAT and the USERS file, and USERS.SYS.
//
// A PCBoard node hands the door three binary records and one text file:
//   PCBOARD.SYS   128 bytes describing the node and the caller;
//   USERS.SYS     (later PCBoard versions only) a header and the caller's
//                 user record, 258 bytes, or 285 from header version 1500;
//   the USERS file, 400-byte records, the caller's at userRecordNumber;
//   PCBOARD.DAT   the configuration text, read to its line 119 for the path
//                 of the USERS file, the sysop flag and record locking.
// The readers keep each record's bytes in record.pcboard; the writers change
// the fields the door owns in those copies and write them back in place at
// their offsets, so every other byte stays as PCBoard left it.
//
// The decode/encode functions below are pure (bytes in, record out, or the
// other way); the four readers and writers are the file layer around them.
//
// Environment: PCBDAT (through DropFileContext::getenv) names PCBOARD.DAT;
// when unset or empty it is found beside the drop file.
//
// Errors: a file that is missing or cannot be read or written, a record that
// is shorter than its layout, a USERS record number beyond the end of the
// file, a PCBOARD.DAT of fewer than 119 lines and a value that does not fit
// its field at write-back throw Fault with the run-time error number and the
// location below. The readers also end the session by themselves in two
// cases, by throwing PcboardEnd (see there).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dropfile/binary.h"
#include "dropfile/drop_file.h"
#include "dropfile/pcboard_fields.h"

namespace tempora {

void ReadPcboardSys(SessionRecord& record, const DropFileContext& context);
void WritePcboardSys(const SessionRecord& record, const DropFileContext& context);
void ReadUsersSys(SessionRecord& record, const DropFileContext& context);
void WriteUsersSys(const SessionRecord& record, const DropFileContext& context);

// Location numbers carried by the Faults of these readers and writers. The
// USERS.SYS reader has no code of its own: its Faults carry 0, which the
// error trap of the module that called it fills in.
namespace pcboard_location {
inline constexpr int PcboardSysReader = 50;
inline constexpr int UsersSysReader = 0;
inline constexpr int UsersFileWrite = 9930;   // the caller's USERS record
inline constexpr int PcboardSysWrite = 9931;  // PCBOARD.SYS
inline constexpr int UsersSysWrite = 9932;    // USERS.SYS
}  // namespace pcboard_location

// A PCBoard reader ends the session by itself, outside the error routine:
// nothing is logged, no drop file is written back, the exit code is 0. The
// framework catches it before Fault (it derives from Fault only so that a
// trap that knows nothing of it still ends the session).
//   notice() empty: PCBOARD.SYS holds no connect speed, so the node has no
//     caller. Both readers. Ends at once, showing nothing.
//   notice() "Error reading PCBOARD.SYS": the USERS.SYS reader found the
//     PCBOARD.SYS beside it shorter than its 128 bytes. The framework sounds
//     the bell on the local console, prints the notice on the local screen
//     at the cursor followed by a line end (nothing goes to the caller),
//     waits noticeSeconds() (4; a key does not cut it short) and ends.
class PcboardEnd : public Fault {
 public:
  static PcboardEnd NoCaller() { return PcboardEnd({}, 0); }
  static PcboardEnd ShortPcboardSys() { return PcboardEnd("Error reading PCBOARD.SYS", 4); }

  const std::string& notice() const { return notice_; }
  int noticeSeconds() const { return noticeSeconds_; }
  int exitCode() const { return 0; }

 private:
  PcboardEnd(std::string notice, int seconds)
      : Fault(0, 0, notice.empty() ? "no caller on this node" : notice),
        notice_(std::move(notice)),
        noticeSeconds_(seconds) {}
  std::string notice_;
  int noticeSeconds_;
};

// ---- Pure decoding and encoding ----

// PCBOARD.SYS into the record. Kind 1 takes every field the door knows;
// kind 2 (USERS.SYS sessions) leaves out the password, the minutes used, the
// language and the full name, which USERS.SYS supplies or does not need.
// Keeps the 128 bytes in record.pcboard.pcboardSys. Throws Fault 62 at
// `location` when `bytes` is shorter than the record.
void DecodePcboardSys(ByteView bytes, DropFileKind kind, SessionRecord& record, int location);
// The kept PCBOARD.SYS with the door's fields stored back (kind 2 leaves the
// language alone). Throws Fault 6 when the download allowance does not fit.
std::array<std::byte, kPcboardSysSize> EncodePcboardSys(const SessionRecord& record,
                                                        DropFileKind kind, int location);

// The caller's USERS record into the record: kind 1 every field of the
// layout, kind 2 only the three dates. Keeps the bytes. Throws Fault 62 when
// `bytes` is shorter than 400.
void DecodeUsersRecord(ByteView bytes, DropFileKind kind, SessionRecord& record, int location);
// The kept USERS record with the door's fields stored back. Throws Fault 6
// when securityLevel or pageLength is outside 0 to 255.
std::array<std::byte, kUsersRecordSize> EncodeUsersRecord(const SessionRecord& record,
                                                          int location);

// PCBOARD.DAT text (its lines end in CR, CR LF or LF) into the record:
// usersFilePath from line 29, the sysop flag "X" from line 78 when
// pcbSysopFlag is empty, recordLocking from line 90. Throws Fault 62 when the
// text has fewer than 119 lines.
void DecodePcboardDat(std::string_view text, SessionRecord& record, int location);
// Where PCBOARD.DAT is: `pcbdat` (the PCBDAT variable) when not empty, else
// beside the drop file (kind 1: the drop-file path with its last three
// characters replaced by "DAT"; kind 2: the directory of USERS.SYS).
std::string PcboardDatPath(const SessionRecord& record, DropFileKind kind, std::string_view pcbdat);
// Reads PCBOARD.DAT from PcboardDatPath into the record; sets pcbDatPath.
void ReadPcboardDat(SessionRecord& record, DropFileKind kind, const DropFileContext& context,
                    int location);

// The PCBOARD.SYS beside a USERS.SYS: the drop-file path without its last
// nine characters, followed by "PCBOARD.SYS".
std::string PcboardSysBesideUsersSys(std::string_view usersSysPath);

// The size of the USERS.SYS record that a header version selects.
std::size_t UsersSysSize(std::int16_t version);
// USERS.SYS into the record; the 285-byte form when the header version is
// 1500 or more. Keeps the bytes. Throws Fault 62 when `bytes` is shorter
// than the form its version selects.
void DecodeUsersSys(ByteView bytes, SessionRecord& record, int location);
// The kept USERS.SYS with the door's fields stored back; `timeText` is the
// current time "hh:mm..." of which the first five characters are used. The
// expiration day number is computed from expirationDate only when that
// differs from the USERS file's date as read; otherwise PCBoard's number is
// kept, since yymmdd would put every date of this century in the last.
// Throws Fault 6 when pageLength is outside 0 to 255 or the minutes used
// today no longer fit 16 bits.
std::vector<std::byte> EncodeUsersSys(const SessionRecord& record, std::string_view timeText,
                                      int location);

// PCBoard's day number of a date: 1 January 1900 is 1, and every year
// divisible by four counts as a leap year. Returned as the 16 bits that are
// stored (values above 32767 come back negative).
std::int16_t JulianDayNumber(int year, int month, int day);
// The day number of a six-character yymmdd date of the 1900s; blanks read
// as 0, so six blanks give 0.
std::int16_t JulianOfYymmdd(std::string_view yymmdd);

}  // namespace tempora
