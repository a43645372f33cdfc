#pragma once
// The tests' one scratch directory: fresh under the system's temporary
// directory, removed with everything in it when the object goes (after
// giving its owner the rights back, for tests that take them away).
#include <filesystem>
#include <string>

namespace tempora::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The path of `name` in the directory.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string operator/(const std::string& name) const { return File(name); }

 private:
  std::filesystem::path path_;
};

}  // namespace tempora::test
