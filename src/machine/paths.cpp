/*
 * Splits and joins path names at their slashes; only the lookup of the current directory asks the
 * system anything. FollowFrom climbs through DirectoryOf, so both agree on what lies above a path.
 */
#include "machine/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/fault.h"

namespace tempora {

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string directory(256, '\0');
  // ERANGE means the buffer is too small, so it doubles from 256 until the name fits; any other
  // error throws.
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) ThrowErrno(errno, "current directory");
    directory.resize(directory.size() * 2);
  }
  // Drops the zero padding, which would otherwise end up inside the result, before `path`.
  directory.resize(std::strlen(directory.c_str()));
  if (directory.back() != '/') directory += '/';
  return directory + path;
}

std::string PathBeside(std::string_view path, std::string_view name) {
  const std::size_t slash = path.rfind('/');
  std::string out(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  out += name;
  return out;
}

std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string FollowFrom(std::string_view dir, std::string_view relative) {
  std::string out(dir);
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string_view step = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // Extra ".." steps stop at the root, since DirectoryOf("/") is "/" again.
      out = DirectoryOf(out);
      continue;
    }
    if (out.empty() || out.back() != '/') out += '/';
    out += step;
  }
  return out;
}

}  // namespace tempora
