#pragma once
// The thin file layer under the drop-file formats: whole-file reads and the
// replace-by-rename write. The formats themselves never touch a file.
#include <functional>
#include <string>
#include <string_view>

#include "machine/files.h"

namespace tempora {

// The path as the host opens it: DOS backslashes become "/". Fields keep
// their text; only opening goes through this.
std::string HostPath(std::string_view path);

// The path to open for a BBS path: HostPath, and when that name does not
// exist but its directory holds exactly one entry whose name matches it
// without regard to case, that entry. The door's names come from case-blind
// file systems; a Linux BBS may write door.sys where the configuration says
// DOOR.SYS, or pcboard.sys where the door derives PCBOARD.DAT from it.
std::string OpenablePath(std::string_view bbsPath);

// The file for a BBS path opened as OpenRegularFile opens it, at the path
// OpenablePath finds; the name as given is tried first, so the directory is
// searched only when that is missing. `opened` becomes the path the file
// was looked for at.
RegularFile OpenBbsFile(std::string_view bbsPath, std::string& opened, int flags = O_RDONLY);

// The whole file, found by OpenablePath (at most kMaxDropFileBytes; a drop file is a few hundred
// bytes, and the cap keeps a device name such as /dev/zero from hanging the
// start-up). A failure throws Fault(error number from errno, location).
inline constexpr std::size_t kMaxDropFileBytes = 1 << 20;
std::string ReadFileBytes(std::string_view path, int location);
// The drop file opened as OpenBbsFile opens it: one that cannot be opened
// (in any case of its name) or is no regular file (a FIFO, a device, a
// socket, a directory: never waited on) throws MissingDropFile(location).
RegularFile OpenDropFile(std::string_view path, std::string& opened, int location);
// ReadFileBytes for a drop file, opened by OpenDropFile.
std::string ReadDropFile(std::string_view path, int location);

// Writes `bytes` as a new file beside `path`, with the old file's mode,
// owner and group (or the default mode when there is none), flushes it to
// disk and renames it into place, so a BBS never finds half a file. A
// symbolic link is written through: the new file replaces its target and the
// link stays. When the old file's owner cannot be kept (it belongs to the
// BBS's user) or no new file can be made beside it, the old file is
// rewritten in place instead, which keeps its identity. A failure removes
// the new file, leaves the old one as it was and throws Fault(error number
// from errno, location).
//
// `beforeRename`, when given, is called with the new file's name (without
// its directory) once the file is flushed and before the rename, so that the
// caller can record what tells, after a kill, whether the rename happened:
// the name still there means it did not. It is called with an empty name
// before a rewrite in place, which leaves no such sign. What it throws
// removes the new file and leaves the old one.
void ReplaceFile(std::string_view path, std::string_view bytes, int location,
                 const std::function<void(const std::string& newName)>& beforeRename = {});
// The directory the new file of a ReplaceFile(path, ...) is made in, and
// whether `newName` is a name that new file gets (the replaced file's name,
// ".new." and six characters).
std::string ReplacementDirectory(std::string_view path);
bool IsReplacementName(std::string_view path, std::string_view newName);

}  // namespace tempora
