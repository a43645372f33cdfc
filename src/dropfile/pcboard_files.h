#pragma once
// The thin file layer and the small text rules shared by the PCBoard readers
// and writers. Paths are the BBS's own texts: backslashes become "/" only
// here, when a file is opened, so the record keeps what the BBS wrote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/binary.h"
#include "dropfile/drop_file_io.h"

namespace tempora::pcboard_detail {

using tempora::OpenablePath;

// Up to `size` bytes at `offset`; fewer when the file ends first. Throws
// Fault (53 missing, 75 no access, 57 read failure) at `location`.
std::vector<std::byte> ReadAt(std::string_view bbsPath, std::size_t offset, std::size_t size,
                              int location);

// The same for the drop file itself: one that cannot be opened or is no
// regular file throws MissingDropFile(location), in the one open the read
// makes.
std::vector<std::byte> ReadDropFileAt(std::string_view bbsPath, std::size_t offset,
                                      std::size_t size, int location);

// Writes `bytes` at `offset` of the existing file, in place: nothing before
// or after is touched, and the file is not created or truncated.
void WriteAt(std::string_view bbsPath, std::size_t offset, ByteView bytes, int location);

// The first `lines` lines of a text file (CR, CR LF or LF ends a line, the
// last line may lack its end), as one text; reading stops there, so a huge
// file costs no more than its first lines, and at kMaxDropFileBytes.
std::string ReadLeadingLines(std::string_view bbsPath, std::size_t lines, int location);

// The text's lines, at most `limit` of them, untrimmed; a text with fewer
// lines gives fewer (unlike the text drop files, PCBoard's configuration
// must be complete).
std::vector<std::string_view> LeadingLines(std::string_view text, std::size_t limit);

// NULs turned into blanks, then trimmed.
std::string CleanText(std::string_view text);
// `length` characters from the 1-based position `start`, or fewer (or none)
// where the text is shorter.
std::string_view CharsAt(std::string_view text, std::size_t start, std::size_t length);

// The number at the start of a short text (ParseNumber) rounded half to
// even, for fields too narrow to overflow.
int SmallNumber(std::string_view text);

// `value` as a one-byte field; throws Fault 6 (overflow) at `location`,
// naming `what`, when it does not fit.
std::uint8_t ByteOrOverflow(std::int32_t value, int location, const char* what);

}  // namespace tempora::pcboard_detail
