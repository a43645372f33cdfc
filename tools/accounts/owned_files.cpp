#include "accounts/owned_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "accounts/values.h"
#include "machine/files.h"
#include "machine/paths.h"

namespace tempora::accounts_tool {

namespace {

[[noreturn]] void Failed(const std::string& what, const std::string& path) {
  // Copied before RunAsHint runs, whose own system calls may change errno and strerror's buffer.
  const std::string why = std::strerror(errno);
  const std::string hint = errno == EACCES || errno == EPERM ? RunAsHint(path) : "";
  throw ToolError(path + ": " + what + ": " + why + hint);
}

}  // namespace

void GiveToDirectoryOwner(int fd, const std::string& path) {
  if (::geteuid() != 0) return;
  struct stat dir {};
  if (::stat(DirectoryOf(path).c_str(), &dir) != 0) Failed("cannot read its directory", path);
  if (::fchown(fd, dir.st_uid, dir.st_gid) != 0)
    Failed("cannot give it to the directory's owner", path);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  ReplacementFile replacement(path);
  if (!replacement) Failed("cannot create a new file beside it", path);
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (::fchmod(replacement.fd(), old.st_mode & 07777) != 0) Failed("cannot keep its mode", path);
    if (::geteuid() == 0 && ::fchown(replacement.fd(), old.st_uid, old.st_gid) != 0)
      Failed("cannot keep its owner", path);
  } else {
    GiveToDirectoryOwner(replacement.fd(), path);
  }
  replacement.Commit(bytes, 0, path);
}

namespace {

std::string UserName(uid_t uid) {
  const passwd* owner = ::getpwuid(uid);
  return owner != nullptr ? owner->pw_name : "uid " + std::to_string(uid);
}

}  // namespace

std::string RunAsHint(const std::string& path) {
  // A file of someone else in a directory of the user the tool runs as
  // (run as root, it runs as the directory's owner): a file an older
  // version left root's, which no user to run as can fix.
  struct stat st {};
  struct stat dir {};
  if (::stat(path.c_str(), &st) == 0 && ::stat(DirectoryOf(path).c_str(), &dir) == 0 &&
      dir.st_uid == ::geteuid() && st.st_uid != dir.st_uid) {
    const std::string name = UserName(dir.st_uid);
    return " (" + path + " belongs to " + UserName(st.st_uid) + ", its directory to " + name +
           ": give it back with chown " + name + " " + path + ")";
  }
  // The file's owner when it is someone else's, else its directory's.
  std::string whose = path;
  if (::stat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid()) {
    whose = DirectoryOf(path);
    if (::stat(whose.c_str(), &st) != 0 || st.st_uid == ::geteuid()) return "";
  }
  const std::string name = UserName(st.st_uid);
  return " (" + whose + " belongs to " + name + ": run tempora-accounts as " + name +
         ", for instance with sudo -u " + name + ")";
}

}  // namespace tempora::accounts_tool
