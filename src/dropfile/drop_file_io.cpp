#include "dropfile/drop_file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "dropfile/drop_file.h"
#include "machine/fault.h"
#include "machine/files.h"
#include "machine/paths.h"

namespace tempora {
namespace {

// The file a symbolic link leads to (the path itself when it is no link or
// leads nowhere): the drop file is written there, and the link stays.
std::string LinkTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Rewrites the existing file itself: its owner, group, mode and links stay
// whatever they are.
void RewriteInPlace(const std::string& path, std::string_view bytes, int location) {
  UniqueFd fd = OpenFile(path, O_WRONLY | O_TRUNC | O_NONBLOCK, 0, location);
  WriteFull(fd.get(), bytes, location, "cannot write drop file");
  if (::fsync(fd.get()) != 0) ThrowErrno(errno, "cannot flush drop file", location);
  if (::close(fd.Release()) != 0) ThrowErrno(errno, "cannot close drop file", location);
}

mode_t DefaultMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string HostPath(std::string_view path) {
  std::string host(path);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

RegularFile OpenBbsFile(std::string_view bbsPath, std::string& opened, int flags) {
  opened = HostPath(bbsPath);
  RegularFile file = OpenRegularFile(opened, flags);
  if (!file && file.openError == ENOENT) {
    std::string found = OpenablePath(bbsPath);
    if (found != opened) {
      opened = std::move(found);
      file = OpenRegularFile(opened, flags);
    }
  }
  return file;
}

std::string ReadFileBytes(std::string_view path, int location) {
  std::string opened;
  const RegularFile file = OpenBbsFile(path, opened);
  return ReadWholeFile(file, opened, location, kMaxDropFileBytes);
}

RegularFile OpenDropFile(std::string_view path, std::string& opened, int location) {
  RegularFile file = path.empty() ? RegularFile{} : OpenBbsFile(path, opened);
  if (!file) throw MissingDropFile(location, HostPath(path));
  return file;
}

std::string ReadDropFile(std::string_view path, int location) {
  std::string opened;
  const RegularFile file = OpenDropFile(path, opened, location);
  return ReadWholeFile(file, opened, location, kMaxDropFileBytes);
}

std::string ReplacementDirectory(std::string_view path) {
  return PathBeside(LinkTarget(OpenablePath(path)), ".");
}

bool IsReplacementName(std::string_view path, std::string_view newName) {
  const std::string host = LinkTarget(OpenablePath(path));
  const std::size_t slash = host.rfind('/');
  return ReplacementFile::IsNameFor(slash == std::string::npos
                                        ? std::string_view(host)
                                        : std::string_view(host).substr(slash + 1),
                                    newName);
}

void ReplaceFile(std::string_view path, std::string_view bytes, int location,
                 const std::function<void(const std::string& newName)>& beforeRename) {
  const std::string host = LinkTarget(OpenablePath(path));
  const auto inPlace = [&] {
    if (beforeRename) beforeRename(std::string());
    RewriteInPlace(host, bytes, location);
  };
  struct stat old {};
  const bool existed = ::stat(host.c_str(), &old) == 0;
  const mode_t mode = existed ? (old.st_mode & 07777) : DefaultMode();

  ReplacementFile replacement(host);
  if (!replacement) {
    // No new file can be made in the BBS's directory: the old one is
    // rewritten where it is, if the door may write it.
    if (existed) return inPlace();
    ThrowErrno(errno, "cannot create drop file", location);
  }
  // The BBS's user and group keep their file. Only root can give a file
  // away: another user rewrites the old file in place instead.
  if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(replacement.fd(), old.st_uid, old.st_gid) != 0) {
    return inPlace();
  }
  if (::fchmod(replacement.fd(), mode) != 0)
    ThrowErrno(errno, "cannot set drop file mode", location);
  replacement.Commit(bytes, location, "drop file", beforeRename);
}

std::string OpenablePath(std::string_view bbsPath) {
  std::string path = HostPath(bbsPath);
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;

  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return path;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return path;
  std::string found;
  int matches = 0;
  while (const dirent* entry = ::readdir(d)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(d);
  if (matches != 1) return path;
  return slash == std::string::npos ? found : dir + found;
}

}  // namespace tempora
