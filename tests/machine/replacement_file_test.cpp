// A file replaced in one step: the new bytes under the old name, the mode of
// any new file unless the caller keeps the old one, and nothing left beside
// it when the replacement is given up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "harness/file_bytes.h"
#include "harness/temp_dir.h"
#include "machine/files.h"

namespace tempora {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

std::size_t EntriesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(ReplacementFile, TheNewBytesTakeTheOldNameWithTheModeOfANewFile) {
  TempDir dir;
  const std::string path = dir / "bulletin.txt";
  WriteAll(path, "old");
  ::chmod(path.c_str(), 0600);
  const mode_t mask = ::umask(022);
  {
    ReplacementFile replacement(path);
    ASSERT_TRUE(replacement);
    replacement.Commit("new", 0, "bulletin");
  }
  ::umask(mask);
  EXPECT_EQ(ReadAll(path), "new");
  EXPECT_EQ(ModeOf(path), 0644u) << "made as any new file is, not as mkstemp's 0600";
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(ReplacementFile, OneGivenUpLeavesTheOldFileAndNothingBesideIt) {
  TempDir dir;
  const std::string path = dir / "DOOR.SYS";
  WriteAll(path, "old");
  { ReplacementFile replacement(path); }
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);

  const ReplacementFile nowhere(dir / "missing/DOOR.SYS");
  EXPECT_FALSE(nowhere) << "a directory that is not there takes no new file";
}

}  // namespace
}  // namespace tempora
