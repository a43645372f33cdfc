// The sysop guide's recipes (data/recipes), followed as a sysop would: each
// package's script starts the built door on a pseudo-terminal with a drop
// file laid out as that package writes it, the caller deposits 10 minutes,
// and what the package reads back afterwards holds them. The guide shows
// each script as it is here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dropfile/test_support.h"
#include "dropfile/text_lines.h"
#include "harness/file_bytes.h"
#include "harness/pty_door.h"
#include "harness/session.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

const fs::path kRecipes = fs::path(TEMPORA_SOURCE_DIR) / "data/recipes";

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  test::WriteAll(path, bytes);
}

// A DOOR32.SYS as the package writes it: comm type, handle, time left (in
// minutes) and line ends its own.
std::string Door32(const char* type, const char* handle, const char* minutes, const char* lineEnd) {
  std::vector<std::string> lines = SplitLines(tempora::testing::DataFile("door32.sys"), 11, false);
  lines[0] = type;
  lines[1] = handle;
  lines[8] = minutes;
  return JoinLines(lines, lineEnd);
}

float FloatAt(const std::string& bytes, std::size_t at) {
  float value = 0;
  if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The caller at the other end of a socket handed to the door.
struct SocketCaller {
  explicit SocketCaller(int fd) : fd(fd) {}
  bool ReadUntil(const std::string& text, std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      output.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  bool Write(const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  int fd;
  std::string output;
};

struct Recipe {
  const char* package;
  const char* script;
  // Lays out the node as the package does; returns the shell line that
  // starts the script as the package would (its environment, arguments).
  // `socket` is the descriptor of the caller's socket the door inherits, for
  // a package that hands the caller over that way (-1 for the others).
  std::function<std::string(const fs::path& dir, int socket)> prepare;
  // What the package reads back after the deposit of 10 (and the journal's
  // route name).
  std::function<void(const fs::path& dir)> check;
  const char* route;
  bool socket = false;
};

std::vector<Recipe> Recipes() {
  return {
      {"Synchronet", "synchronet.sh",
       [](const fs::path& dir, int) {
         std::vector<std::string> doorSys = test::DoorSysLines();
         doorSys[0] = "COM0:";
         doorSys[32] = (dir / "sbbs/node3/").string();
         doorSys[33] = (dir / "sbbs/text/").string();
         doorSys[41] = "25";
         Write(dir / "sbbs/node3/DOOR.SYS", JoinLines(doorSys, "\n"));
         return "SBBSNODE=" + (dir / "sbbs/node3/").string() + " SBBSNNUM=3 " +
                (kRecipes / "synchronet.sh").string();
       },
       [](const fs::path& dir) {
         const std::string left = test::ReadAll(dir / "sbbs/node3/DOOR.SYS");
         EXPECT_EQ(SplitLines(left, 52).at(41), "15") << "25 credits less the 10 deposited";
         EXPECT_EQ(left.find('\r'), std::string::npos);
       },
       "sbbs"},
      {"ENiGMA 1/2", "enigma.sh",
       [](const fs::path& dir, int) {
         Write(dir / "enigma/drop/node2/DOOR32.SYS", Door32("2", "-1", "546", "\r\n"));
         return (kRecipes / "enigma.sh").string() + " 2 " +
                (dir / "enigma/drop/node2/DOOR32.SYS").string();
       },
       [](const fs::path&) {}, "none"},
      {"WWIV", "wwiv.sh",
       [](const fs::path& dir, int) {
         std::vector<std::string> doorSys = test::DoorSysLines();
         doorSys[25] = "3";  // the user number
         doorSys[32] = (dir / "wwiv/data").string();
         doorSys[33] = (dir / "wwiv/gfiles").string();
         Write(dir / "wwiv/temp1/DOOR.SYS", JoinLines(doorSys, "\r\n"));
         Write(dir / "wwiv/data/user.lst", std::string(5 * 1024, '\0'));
         fs::copy_file(kRecipes / "wwiv-time", dir / "wwiv-time");
         return (kRecipes / "wwiv.sh").string() + " 1 " + (dir / "wwiv/temp1/DOOR.SYS").string();
       },
       [](const fs::path& dir) {
         const std::string users = test::ReadAll(dir / "wwiv/data/user.lst");
         EXPECT_EQ(FloatAt(users, 3 * 1024 + 872), -600.0f) << "10 minutes less extratime";
         std::string expected(5 * 1024, '\0');
         const float extratime = -600.0f;
         std::memcpy(expected.data() + 3 * 1024 + 872, &extratime, sizeof extratime);
         EXPECT_EQ(users, expected) << "nothing else changed";
       },
       "exec"},
      {"Mystic", "mystic.sh",
       [](const fs::path& dir, int) {
         Write(dir / "mystic/temp1/door32.sys", Door32("2", "0", "60", "\n"));
         return (kRecipes / "mystic.sh").string() + " 1 " +
                (dir / "mystic/temp1/door32.sys").string();
       },
       [](const fs::path&) {}, "none"},
      {"Talisman", "talisman.sh",
       [](const fs::path& dir, int socket) {
         const std::string handle = std::to_string(socket);
         Write(dir / "talisman/temp/1/door32.sys", Door32("2", handle.c_str(), "60", "\r\n"));
         return "TALISMAN_DIR=" + (dir / "talisman").string() + " " +
                (kRecipes / "talisman.sh").string() + " 1 " + handle;
       },
       [](const fs::path&) {}, "none", true},
  };
}

TEST(RecipesRealRun, EachPackagesScriptRunsTheDoorAndTheBbsGetsTheMinutes) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  for (const Recipe& recipe : Recipes()) {
    SCOPED_TRACE(recipe.package);
    test::TempDir dir;
    test::CopyDataFiles(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans", "main.bbs"});
    fs::copy_file(kRecipes / "tempora.cfg", dir.path() / "tempora.cfg");
    // The caller's socket: one end stays open across the door's exec, the
    // test is the caller on the other.
    int pair[2] = {-1, -1};
    if (recipe.socket) {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      ::fcntl(pair[1], F_SETFD, 0);
    }
    const std::string start = recipe.prepare(dir.path(), pair[1]);
    Write(dir.path() / "start.sh", "export TEMPORA=" + binary + " TEMPORA_DIR=" +
                                       dir.path().string() + "\nexec env " + start + "\n");

    test::DoorOnPty door(dir.path(), "/bin/sh", "start.sh");
    if (pair[1] >= 0) ::close(pair[1]);
    ASSERT_TRUE(door.started());
    SocketCaller onSocket(pair[0]);
    auto readUntil = [&](const std::string& text, std::size_t from) {
      return recipe.socket ? onSocket.ReadUntil(text, from) : door.ReadUntil(text, from, 10);
    };
    auto output = [&]() -> const std::string& {
      return recipe.socket ? onSocket.output : door.output();
    };
    auto write = [&](const std::string& bytes) {
      return recipe.socket ? onSocket.Write(bytes) : door.Write(bytes);
    };
    ASSERT_TRUE(readUntil("-----Enter Option: ", 0))
        << output() << test::ReadAll(dir.path() / "stderr.log")
        << test::ReadAll(dir.path() / "ARCHWY.ERR");
    const std::size_t from = output().size();
    ASSERT_TRUE(write("D10\r"));
    ASSERT_TRUE(readUntil("Your current Balance is 10 minutes.", from)) << output().substr(from);
    ASSERT_TRUE(readUntil("Press <ANY> key", from));
    ASSERT_TRUE(write(" q"));
    EXPECT_EQ(door.WaitExit(10), 0);
    if (pair[0] >= 0) ::close(pair[0]);
    EXPECT_FALSE(fs::exists(dir.path() / "ARCHWY.ERR")) << test::ReadAll(dir.path() / "ARCHWY.ERR");
    EXPECT_NE(
        test::ReadAll(dir.path() / "tempora.log").find(std::string(" route ") + recipe.route + " "),
        std::string::npos)
        << test::ReadAll(dir.path() / "tempora.log") << test::ReadAll(dir.path() / "stderr.log");
    recipe.check(dir.path());
  }
}

// The exchange file's recipe: the door's default route, and the script the
// BBS runs after it.
TEST(RecipesRealRun, TheExchangeFileIsAppliedAndClearedAfterTheDoor) {
  const std::string binary = test::RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  test::TempDir dir;
  std::vector<std::string> doorSys = test::DoorSysLines();
  doorSys[32] = (dir.path() / "bbs").string();
  fs::create_directories(dir.path() / "bbs/nwork");
  test::WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir.path(), {"main.ans", "main.bbs"}, doorSys);
  test::DoorOnPty door(dir.path(), binary, "door.cfg");
  ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();
  ASSERT_TRUE(door.Write("D10\r"));
  ASSERT_TRUE(door.ReadUntil("Press <ANY> key", 0, 10));
  ASSERT_TRUE(door.Write(" q"));
  ASSERT_EQ(door.WaitExit(10), 0);

  const std::string out = (dir.path() / "applied").string();
  const std::string command = "sh " + (kRecipes / "apply-exchange.sh").string() + " " +
                              (dir.path() / "bbs").string() + " > " + out;
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(test::ReadAll(out), "-10\n");
  const std::string record = test::ReadAll(dir.path() / "bbs/nwork/doors.tmp");
  ASSERT_EQ(record.size(), 42u);
  EXPECT_EQ(record.substr(0, 2), std::string(2, '\0')) << "back to 0 for the next caller";
}

// The guide shows every recipe as it is tested here.
TEST(Recipes, TheGuideShowsEachScriptAsItIs) {
  const std::string guide = test::ReadAll(fs::path(TEMPORA_SOURCE_DIR) / "docs/sysop-guide.md");
  for (const char* name : {"synchronet.sh", "enigma.sh", "wwiv.sh", "wwiv-time", "mystic.sh",
                           "talisman.sh", "apply-exchange.sh", "tempora.cfg"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(guide.find("```\n" + test::ReadAll(kRecipes / name) + "```\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace tempora
