/*
 * Finds the shared data directory by reading the running program's own link under /proc and
 * following a relative path from there. If the program's directory is unknown or the result is no
 * directory, the configured path is returned unchecked.
 */
#include "machine/installed_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "machine/paths.h"

namespace tempora {

std::string ProgramDir() {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  // readlink writes no terminating NUL, so its returned length bounds the path.
  const std::string_view path(buffer.data(), static_cast<std::size_t>(length));
  if (path.find('/') == std::string_view::npos) return {};
  return DirectoryOf(path);
}

std::string InstalledDataDir(std::string_view relativeToProgram, std::string_view configured) {
  const std::string programDir = ProgramDir();
  if (!programDir.empty() && !relativeToProgram.empty()) {
    // bin/../share/tempora reads as share/tempora in the notes that name it.
    std::string candidate = FollowFrom(programDir, relativeToProgram);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
  }
  return std::string(configured);
}

}  // namespace tempora
