#pragma once
// Files the tool writes stay the door's. The door runs as the BBS's user;
// a sysop often runs this tool as root. A file root creates in the door's
// directory would be root's, and every later session would end with
// error 75 when it opens it. Run as root, the tool first becomes the owner
// of the account file's directory (main.cpp), so its files are that user's
// by construction. Root goes on as root only for a directory root owns;
// then a file it writes elsewhere (a bulletin in the BBS's text directory)
// is given to the owner of the directory it lies in, and a file it replaces
// keeps its owner and mode. Files are made as the door makes its own:
// mode 0666 less the umask.
#include <string>
#include <string_view>

namespace tempora::accounts_tool {

// Run as root: gives the file open on `fd` (just created at `path`) to the
// owner and group of its directory. Does nothing for other users. Throws
// ToolError when the change fails.
void GiveToDirectoryOwner(int fd, const std::string& path);

// Writes `bytes` to `path` through a new file beside it, flushed and renamed
// into place, so that a reader (a BBS showing the file) finds either the old
// or the new file whole. An existing file's mode and (run as root) owner are
// kept. Throws ToolError naming the path when anything fails; the old file
// is then left as it was.
void ReplaceFile(const std::string& path, std::string_view bytes);

// A hint for an access failure on `path`: the user to run the tool as (the
// file's owner, or its directory's), or "" when there is nothing to say.
std::string RunAsHint(const std::string& path);

}  // namespace tempora::accounts_tool
