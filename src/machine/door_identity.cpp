/*
 * Switches a root process to the owner of a directory, working out that owner's groups by parsing
 * the text of the user and group files. TakeDirectoryOwnersIdentity finds the owner with stat,
 * IdentityOfUser reads the two files, and IdentityFrom turns their text into numbers without
 * touching the system. The passwd pass must come first, because the group pass looks members up by
 * the name it found. Failures come back as text, and a failure part way leaves the steps already
 * taken in force.
 */
#include "machine/door_identity.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "machine/fault.h"
#include "machine/files.h"

namespace tempora {
namespace {

std::string Why(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

// The `separator`-separated parts of `text`: the colon-separated fields of
// one line of /etc/passwd or /etc/group, or the comma-separated members of a
// group. An empty text is one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  // Empty parts are kept, so field positions hold: "bbs::12" gives "bbs", "" and "12".
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The whole text must be decimal digits that fit an unsigned: "12x", "-1", an empty field or an
// overflowing number gives no value.
std::optional<unsigned> Number(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// Calls visit(fields) for each line of `text`.
template <typename Visit>
void EachLine(std::string_view text, Visit&& visit) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty() && line.front() != '#') visit(Split(line, ':'));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// A file that cannot be read counts as empty, which leaves the uid unknown and so leads to the
// fallback group.
std::string SystemFile(const char* path) {
  try {
    return ReadWholeFile(path, 0, std::size_t{16} << 20);
  } catch (const Fault&) {
    return {};
  }
}

}  // namespace

Identity IdentityFrom(std::string_view passwdText, std::string_view groupText, uid_t uid,
                      gid_t fallbackGid) {
  Identity identity{uid, fallbackGid, {fallbackGid}};
  std::string_view name;
  bool known = false;
  // name:password:uid:gid:...
  EachLine(passwdText, [&](const std::vector<std::string_view>& f) {
    // The first usable line for the uid wins. A malformed uid field gives an empty optional, which
    // never equals `uid`, so that line is skipped.
    if (known || f.size() < 4 || Number(f[2]) != uid) return;
    if (const std::optional<unsigned> gid = Number(f[3])) {
      // A view into `passwdText`, which outlives both passes; the result itself keeps only
      // numbers.
      name = f[0];
      identity.gid = *gid;
      known = true;
    }
  });
  if (!known) return identity;
  identity.groups = {identity.gid};
  // name:password:gid:member,member,...
  EachLine(groupText, [&](const std::vector<std::string_view>& f) {
    if (f.size() < 4) return;
    const std::optional<unsigned> gid = Number(f[2]);
    if (!gid || f[3].empty()) return;
    const std::vector<std::string_view> members = Split(f[3], ',');
    // The primary group is already in the list, so a group line that names the user there too adds
    // no duplicate.
    if (std::find(members.begin(), members.end(), name) != members.end() &&
        std::find(identity.groups.begin(), identity.groups.end(), *gid) == identity.groups.end()) {
      identity.groups.push_back(*gid);
    }
  });
  return identity;
}

Identity IdentityOfUser(uid_t uid, gid_t fallbackGid) {
  return IdentityFrom(SystemFile("/etc/passwd"), SystemFile("/etc/group"), uid, fallbackGid);
}

std::string TakeDirectoryOwnersIdentity(const std::string& directory) {
  if (::geteuid() != 0) return {};
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) return Why(directory);
  if (st.st_uid == 0) return {};
  const Identity identity = IdentityOfUser(st.st_uid, st.st_gid);
  const std::string whom = "uid " + std::to_string(identity.uid);
  // Groups first: only root may set them; the user last, which ends root
  // for good (real, effective and saved ids at once).
  if (::setgroups(identity.groups.size(), identity.groups.data()) != 0)
    return Why("cannot take the groups of " + whom);
  if (::setresgid(identity.gid, identity.gid, identity.gid) != 0)
    return Why("cannot take the group of " + whom);
  if (::setresuid(identity.uid, identity.uid, identity.uid) != 0)
    return Why("cannot become " + whom);
  // Asks for root back on purpose: the call has to fail, and its success is reported as an error.
  if (::setuid(0) == 0 || ::geteuid() == 0) return "still root after becoming " + whom;
  return {};
}

}  // namespace tempora
