// Configuration line 1 names the drop file as the sysop wrote it: the format
// is told from the name in upper case, the file is opened and written back
// by the path exactly as written (POSIX names are case-sensitive).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door_session.h"

namespace tempora::test {
namespace {

TEST(ConfigurationPathTest, AbsoluteLowerCasePathIsReadAndWrittenBackAsWritten) {
  struct Case {
    const char* name;
    const char* file;  // under a mixed-case directory of the session's own
  };
  const Case cases[] = {
      {"lower case", "door.sys"},
      {"mixed case", "Door.Sys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s("door.cfg");
    const std::filesystem::path node = s.dir() / "Node1";
    std::filesystem::create_directory(node);
    const std::string path = (node / c.file).string();
    ASSERT_TRUE(path.front() == '/');
    s.WriteFile("door.cfg", ConfigText(path));
    s.WriteFile(std::string("Node1/") + c.file, DoorSysText());

    Door& d = Started(s);
    EXPECT_EQ(d.record.dropFilePath, path);
    EXPECT_EQ(d.record.dropFileKind, DropFileKind::DoorSys);
    EXPECT_EQ(d.record.userName, "Ada Quill") << "the file was read";
    EXPECT_TRUE(s.ErrorLog().empty());

    EXPECT_TRUE(s.Run([](Door& door) { door.EndSession('N'); }));
    EXPECT_TRUE(s.ErrorLog().empty());
    EXPECT_NE(s.ReadFile(std::string("Node1/") + c.file), DoorSysText()) << "written back there";
    for (const auto& entry : std::filesystem::directory_iterator(node)) {
      EXPECT_EQ(entry.path().filename(), c.file) << "no second file beside it";
    }
  }
}

}  // namespace
}  // namespace tempora::test
