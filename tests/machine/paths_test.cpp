// Paths put together as text: the intent record beside the account file and
// the absolute paths a completion in another directory opens.
#include "machine/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

namespace tempora {
namespace {

TEST(PathsTest, BesideKeepsTheDirectory) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"tempora.dat", "tempora.int"},
      {"data/tempora.dat", "data/tempora.int"},
      {"/srv/door/tempora.dat", "/srv/door/tempora.int"},
      {"/tempora.dat", "/tempora.int"},
      {"data/", "data/tempora.int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathBeside(c.path, "tempora.int"), c.expected);
  }
}

// The directory part and a relative path followed from a directory, as the
// filesystem layer's parent_path and lexically_normal gave them for the
// paths the door meets (a file's directory, bin/../share/tempora).
TEST(PathsTest, DirectoryOfAndFollowFromAsText) {
  const std::pair<const char*, const char*> directories[] = {{"DOOR.SYS", "."},
                                                             {"node1/DOOR.SYS", "node1"},
                                                             {"/DOOR.SYS", "/"},
                                                             {"/bbs/node1/DOOR.SYS", "/bbs/node1"}};
  for (const auto& [path, expected] : directories) {
    EXPECT_EQ(DirectoryOf(path), expected) << path;
    EXPECT_EQ(DirectoryOf(path), std::filesystem::path(path).parent_path().string().empty()
                                     ? std::string(".")
                                     : std::filesystem::path(path).parent_path().string())
        << path;
  }
  const std::tuple<const char*, const char*, const char*> follows[] = {
      {"/usr/local/bin", "../share/tempora", "/usr/local/share/tempora"},
      {"/opt/door/bin", "./../share/./tempora", "/opt/door/share/tempora"},
      {"/bin", "../share/tempora", "/share/tempora"},
      {"/srv/x/bin", "share", "/srv/x/bin/share"},
  };
  for (const auto& [dir, relative, expected] : follows) {
    EXPECT_EQ(FollowFrom(dir, relative), expected) << dir << " " << relative;
    EXPECT_EQ(FollowFrom(dir, relative),
              (std::filesystem::path(dir) / relative).lexically_normal().string());
  }
}

// The same paths the standard library's filesystem layer gave, in the
// directory the test runs in and at the root.
TEST(PathsTest, AbsoluteIsBelowTheCurrentDirectory) {
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(AbsolutePath("tempora.dat"), (here / "tempora.dat").string());
  EXPECT_EQ(AbsolutePath("sub/x.dat"), (here / "sub/x.dat").string());
  EXPECT_EQ(AbsolutePath("/srv/door/tempora.dat"), "/srv/door/tempora.dat");
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(AbsolutePath("tempora.dat"), "/tempora.dat");
  ASSERT_EQ(chdir(here.c_str()), 0);
}

}  // namespace
}  // namespace tempora
