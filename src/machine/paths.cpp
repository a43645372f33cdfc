/*
 * Builds paths from the current directory or another path's directory, leaving ".." parts as they
 * are.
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
  // ERANGE means the buffer is too small: it doubles, 256 to 512 and on, until the directory fits.
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) ThrowErrno(errno, "current directory");
    directory.resize(directory.size() * 2);
  }
  directory.resize(std::strlen(directory.c_str()));
  // The root directory already ends in a slash.
  if (directory.back() != '/') directory += '/';
  return directory + path;
}

std::string PathBeside(std::string_view path, std::string_view name) {
  const std::size_t slash = path.rfind('/');
  std::string out(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  out += name;
  return out;
}

}  // namespace tempora
