// The example door as the install test built it against the installed kit
// (tests/kit/installed_example.sh), run on a pseudo-terminal as a BBS runs
// it, once with a DOOR.SYS and once with a DOOR32.SYS: it greets the caller
// the drop file names, shows the wall, takes the caller's line, and ends
// with the drop file written back (DOOR.SYS) or left as the BBS wrote it
// (DOOR32.SYS, a kind that goes one way only).
//
//   kit_example_pty_test PATH-TO-HELLO-DOOR
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/file_bytes.h"
#include "harness/pty_door.h"
#include "harness/session.h"
#include "harness/temp_dir.h"
#include "wall.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

std::string g_door;  // the program under test, from the command line

ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Line `n` (from 1) of a CR LF text.
std::string LineOf(const std::string& text, int n) {
  std::size_t at = 0;
  for (int line = 1; line < n && at != std::string::npos; ++line) {
    at = text.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  if (at == std::string::npos) return {};
  return text.substr(at, text.find("\r\n", at) - at);
}

// One visit: the caller writes `words`; what the session showed.
std::string Visit(const fs::path& dir, const std::string& words) {
  DoorOnPty door(dir, g_door, std::vector<std::string>{"door.cfg"}, 25, 80);
  EXPECT_TRUE(door.started());
  EXPECT_TRUE(door.ReadUntil("Your line (Enter to leave): ", 0, 10)) << door.output();
  door.Write(words + "\r");
  EXPECT_EQ(door.WaitExit(10), 0) << door.output();
  return door.output();
}

TEST(InstalledExample, DoorSysCallerWritesALineAndTheDropFileGoesBack) {
  TempDir dir;
  WriteAll(dir.path() / "door.cfg", ConfigText("DOOR.SYS"));
  WriteAll(dir.path() / "DOOR.SYS", DoorSysText());
  WriteAll(dir.path() / "wall.txt", "Rowan Vale: first!\n");
  const ino_t before = Inode(dir.path() / "DOOR.SYS");

  const long startMinute = WallClockMinute();
  const std::string shown = Visit(dir.path(), "Hello over the pty");
  const bool sameMinute = WallClockMinute() == startMinute;

  EXPECT_NE(shown.find("Quill BBS"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Rowan Vale: first!"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Ada Quill"), std::string::npos) << shown;
  EXPECT_EQ(hello::LastLines(ReadAll(dir.path() / "wall.txt"), 2),
            (std::vector<std::string>{"Rowan Vale: first!", "Ada Quill: Hello over the pty"}));

  // Replaced by a new file, the caller's record kept and the earned minute
  // counted in (less the one used when the wall clock's minute turned).
  const std::string back = ReadAll(dir.path() / "DOOR.SYS");
  EXPECT_NE(Inode(dir.path() / "DOOR.SYS"), before);
  EXPECT_EQ(LineOf(back, 10), "Ada Quill");
  const int left = std::stoi(LineOf(back, 19));
  if (sameMinute) {
    EXPECT_EQ(left, 46) << back;
  } else {
    EXPECT_TRUE(left == 45 || left == 46) << back;
  }
}

TEST(InstalledExample, Door32SysCallerWritesALineAndTheDropFileStaysAsWritten) {
  // Telnet line type with handle -1: the caller is on standard input/output.
  const std::string door32 =
      "2\r\n-1\r\n115200\r\nInkwell Board 2.1\r\n17\r\nAda Quill\r\nInkwell\r\n110\r\n"
      "30\r\n1\r\n3\r\n";
  TempDir dir;
  WriteAll(dir.path() / "door.cfg", ConfigText("DOOR32.SYS"));
  WriteAll(dir.path() / "DOOR32.SYS", door32);
  const ino_t before = Inode(dir.path() / "DOOR32.SYS");

  const std::string shown = Visit(dir.path(), "Node three says hi");

  EXPECT_NE(shown.find("Nobody has written here yet."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Ada Quill"), std::string::npos) << shown;
  EXPECT_NE(shown.find("30 minutes left"), std::string::npos) << shown;
  EXPECT_EQ(hello::LastLines(ReadAll(dir.path() / "wall.txt"), 5),
            (std::vector<std::string>{"Ada Quill: Node three says hi"}));
  EXPECT_EQ(ReadAll(dir.path() / "DOOR32.SYS"), door32);
  EXPECT_EQ(Inode(dir.path() / "DOOR32.SYS"), before);
}

}  // namespace
}  // namespace tempora::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-HELLO-DOOR\n", argv[0]);
    return 2;
  }
  tempora::test::g_door = argv[1];
  return RUN_ALL_TESTS();
}
