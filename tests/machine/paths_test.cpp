// Paths put together as text: the intent record beside the account file and
// the absolute paths a completion in another directory opens.
#include "machine/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
