#pragma once
// Whose the door's files are. A BBS runs the door as its own user, and the
// door directory belongs to that user; a sysop may still start the door or
// its account tool as root (a test session, a maintenance run). Root would
// then create root-owned files there (the account file, the journal, the
// intent files) that the BBS's user can no longer open, and would follow
// whatever another program of that user planted in the directory with
// root's rights. So, run as root, both first take the whole identity of the
// door directory's owner (user, primary group, supplementary groups) and do
// everything as that user; a door directory that belongs to root keeps
// root. Run as anyone else, nothing changes.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tempora {

// Who a process becomes.
struct Identity {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups
  bool operator==(const Identity&) const = default;
};

// The identity of `uid` as the system's user and group files say
// (/etc/passwd and /etc/group: the door is linked statically, without the
// name service's modules): its primary group and every group that lists
// it. A uid the files do not know gets `fallbackGid` (the directory's
// group) and no other group.
Identity IdentityOfUser(uid_t uid, gid_t fallbackGid);
// The same from the files' text.
Identity IdentityFrom(std::string_view passwdText, std::string_view groupText, uid_t uid,
                      gid_t fallbackGid);

// Run as root: takes the identity of the owner of `directory` for good (no
// way back to root), unless root owns it. Returns "" when done or nothing
// was to be done, else why the identity could not be taken; the caller then
// must not go on as root.
std::string TakeDirectoryOwnersIdentity(const std::string& directory);

}  // namespace tempora
