#include "dropfile/drop_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "dropfile/drop_file.h"
#include "machine/fault.h"
#include "machine/files.h"
#include "machine/helpers.h"

namespace tempora {
namespace {

[[noreturn]] void ThrowErrno(int location, const char* what) {
  throw Fault(ErrorNumberFromErrno(errno), location, what);
}

// Removes the new file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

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

std::string ReadFileBytes(std::string_view path, int location) {
  return ReadWholeFile(HostPath(path), location, kMaxDropFileBytes);
}

void ReplaceFile(std::string_view path, std::string_view bytes, int location) {
  std::string host = HostPath(path);
  struct stat old {};
  mode_t mode = ::stat(host.c_str(), &old) == 0 ? (old.st_mode & 07777) : DefaultMode();

  std::vector<char> pattern(host.begin(), host.end());
  const char suffix[] = ".new.XXXXXX";
  pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);  // with the NUL
  UniqueFd fd(::mkstemp(pattern.data()));
  if (fd.get() < 0) ThrowErrno(location, "cannot create drop file");
  TempFile temp(pattern.data());
  if (::fchmod(fd.get(), mode) != 0) ThrowErrno(location, "cannot set drop file mode");

  WriteFull(fd.get(), bytes, location, "cannot write drop file");
  if (::fsync(fd.get()) != 0) ThrowErrno(location, "cannot flush drop file");
  if (::close(fd.Release()) != 0) ThrowErrno(location, "cannot close drop file");
  if (::rename(temp.path().c_str(), host.c_str()) != 0)
    ThrowErrno(location, "cannot replace drop file");
  temp.Keep();
}

void RequireDropFile(std::string_view path, int location) {
  if (path.empty() || FileExists(HostPath(path)) == 0) throw MissingDropFile(location);
}

}  // namespace tempora
