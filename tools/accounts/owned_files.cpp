/*
 * Writes files so that owner and mode survive a run as root, and explains access failures by
 * naming the owner. ReplaceFile fills a temporary file, sets its mode and owner, flushes and
 * closes it, and only then renames it over the target. Failed system calls end in Failed, which
 * takes the reason from errno, so cleanup must not overwrite it first.
 */
#include "accounts/owned_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "accounts/values.h"

namespace tempora::accounts_tool {

namespace {

[[noreturn]] void Failed(const std::string& what, const std::string& path) {
  // Copied before RunAsHint runs, whose own system calls may change errno and strerror's buffer.
  const std::string why = std::strerror(errno);
  const std::string hint = errno == EACCES || errno == EPERM ? RunAsHint(path) : "";
  throw ToolError(path + ": " + what + ": " + why + hint);
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  // write may take fewer bytes than asked, so the loop goes on with the rest; a call interrupted
  // by a signal is repeated.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Failed("cannot write", path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void GiveToDirectoryOwner(int fd, const std::string& path) {
  if (::geteuid() != 0) return;
  struct stat dir {};
  if (::stat(DirectoryOf(path).c_str(), &dir) != 0) Failed("cannot read its directory", path);
  if (::fchown(fd, dir.st_uid, dir.st_gid) != 0)
    Failed("cannot give it to the directory's owner", path);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  // Placed beside the target because rename cannot cross file systems. O_EXCL makes the open fail
  // if the name already exists, so no other file is overwritten.
  const std::string temporary = path + ".new." + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Failed("cannot create " + temporary, path);
  try {
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
      if (::fchmod(fd, old.st_mode & 07777) != 0) Failed("cannot keep its mode", path);
      if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        Failed("cannot keep its owner", path);
    } else {
      GiveToDirectoryOwner(fd, path);
    }
    WriteAll(fd, bytes, path);
    if (::fsync(fd) != 0) Failed("cannot flush", path);
    // fd becomes -1 before the result is looked at, so the handler does not close the same
    // descriptor again when close fails.
    const int closed = ::close(std::exchange(fd, -1));
    if (closed != 0) Failed("cannot write", path);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    // unlink can change errno, and the message must say why the rename failed.
    const int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    Failed("cannot replace", path);
  }
}

std::string RunAsHint(const std::string& path) {
  // The file's owner when it is someone else's, else its directory's.
  struct stat st {};
  std::string whose = path;
  if (::stat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid()) {
    whose = DirectoryOf(path);
    // Naming a user helps only if it is someone else, so there is no hint when the directory is
    // the caller's too or cannot be examined.
    if (::stat(whose.c_str(), &st) != 0 || st.st_uid == ::geteuid()) return "";
  }
  const passwd* owner = ::getpwuid(st.st_uid);
  const std::string name = owner != nullptr ? owner->pw_name : "uid " + std::to_string(st.st_uid);
  return " (" + whose + " belongs to " + name + ": run tempora-accounts as " + name +
         ", for instance with sudo -u " + name + ")";
}

}  // namespace tempora::accounts_tool
