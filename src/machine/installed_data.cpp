#include "machine/installed_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

namespace tempora {

std::string ProgramDir() {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

std::string InstalledDataDir(std::string_view relativeToProgram, std::string_view configured) {
  const std::string programDir = ProgramDir();
  if (!programDir.empty() && !relativeToProgram.empty()) {
    // bin/../share/tempora reads as share/tempora in the notes that name it.
    const std::string candidate =
        (std::filesystem::path(programDir) / relativeToProgram).lexically_normal().string();
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
  }
  return std::string(configured);
}

}  // namespace tempora
