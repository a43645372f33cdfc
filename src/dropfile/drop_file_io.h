#pragma once
// The thin file layer under the drop-file formats: whole-file reads and the
// replace-by-rename write. The formats themselves never touch a file.
#include <string>
#include <string_view>

namespace tempora {

// The path as the host opens it: DOS backslashes become "/". Fields keep
// their text; only opening goes through this.
std::string HostPath(std::string_view path);

// The whole file (at most kMaxDropFileBytes; a drop file is a few hundred
// bytes, and the cap keeps a device name such as /dev/zero from hanging the
// start-up). A failure throws Fault(error number from errno, location).
inline constexpr std::size_t kMaxDropFileBytes = 1 << 20;
std::string ReadFileBytes(std::string_view path, int location);

// Writes `bytes` as a new file beside `path`, with the old file's mode (or
// the default mode when there is none), flushes it to disk and renames it
// into place, so a BBS never finds half a file. A failure removes the new
// file, leaves the old one as it was and throws Fault(error number from
// errno, location).
void ReplaceFile(std::string_view path, std::string_view bytes, int location);

}  // namespace tempora
