// Drop files as a Linux BBS may leave them: in another case than the
// configuration names, behind a symbolic link, owned by the BBS's user, or
// something that is no file at all (a FIFO, a device, a socket, a directory,
// a link to nothing). What is no regular file is refused at once as a missing
// one; the rest is read, and written back keeping its identity.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door_session.h"
#include "harness/session.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// A socket bound at `path` (kept open until the test ends).
int BoundSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof address.sun_path) return -1;
  name.copy(address.sun_path, name.size());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

TEST(DropFileTypes, WhatIsNoRegularFileIsRefusedAtOnceAsMissing) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& dropFile)> make;
  };
  std::vector<int> sockets;
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"/dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"/dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }},
      {"a socket", [&](const fs::path& p) { sockets.push_back(BoundSocket(p)); }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink("gone/DOOR.SYS", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s("door.cfg");
    s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
    c.make(s.dir() / "DOOR.SYS");
    const auto start = SteadyClock::now();
    EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    ::testing::Test::RecordProperty(std::string("seconds_") + c.name, std::to_string(seconds));
    EXPECT_LT(seconds, 1.0);
    const std::vector<std::string> log = s.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Archway: ERROR #  53  in Line 30 ", 0), 0u) << log[0];
    EXPECT_TRUE(Contains(s.ScreenText(), "File not found")) << s.ScreenText();
    EXPECT_EQ(s.LineSelections(), 0);
  }
  for (int fd : sockets) ::close(fd);
}

// The configuration's name in another case, a symbolic link, a mode and an
// owner of the BBS's: the session reads the file there and writes it back
// to the same file, the link still a link.
TEST(DropFileTypes, WriteBackKeepsTheFilesNameLinkModeAndOwner) {
  Session s("door.cfg");
  s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
  fs::create_directory(s.dir() / "node2");
  const fs::path target = s.dir() / "node2" / "door.sys";
  s.WriteFile("node2/door.sys", DoorSysText());
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
  }
  fs::create_symlink("node2/door.sys", s.dir() / "door.sys");  // lower case on disk

  s.line.TypeAfter(5, "q");
  EXPECT_EQ(s.RunProgram(), 0);

  EXPECT_TRUE(fs::is_symlink(s.dir() / "door.sys"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(s.dir() / "DOOR.SYS")));
  const std::optional<std::string> written = s.ReadFile("node2/door.sys");
  ASSERT_TRUE(written);
  EXPECT_NE(*written, DoorSysText()) << "not written back";
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
  }
  for (const auto& entry : fs::directory_iterator(s.dir() / "node2"))
    EXPECT_EQ(entry.path().filename(), "door.sys");
  EXPECT_TRUE(s.ErrorLog().empty());
}

}  // namespace
}  // namespace tempora::test
