// The sysop guide's recipes (data/recipes), followed as the guide tells a
// sysop to: the build is installed into a scratch prefix, the recipe and
// its tempora.cfg are copied from the installed share directory into a door
// directory with `cp`, and the BBS's part is played as that BBS plays it: a
// drop file laid out as it writes one, the script started from another
// directory with the arguments the BBS's command line gives it, the caller
// on a pseudo-terminal (or a socket). The caller deposits and plays a game,
// and what the BBS reads back afterwards holds what the guide says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dropfile/test_support.h"
#include "dropfile/text_lines.h"
#include "harness/bbs_drop_files.h"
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

int Shell(const std::string& command) { return std::system(command.c_str()); }

// The build installed once for this test program, as a sysop installs it:
// `cmake --install BUILD --prefix PREFIX`. The build's own notes of the
// last install (what `make uninstall` removes) are put back as they were.
std::optional<fs::path> InstalledPrefix() {
  static test::TempDir prefix;
  static const bool installed = [] {
    const fs::path build = TEMPORA_BINARY_DIR;
    // One install at a time in this build: the test programs ctest runs side
    // by side share its staging files and its notes.
    const int lock =
        ::open((build / "recipes-test.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || ::lockf(lock, F_LOCK, 0) != 0) return false;
    std::vector<std::pair<fs::path, std::optional<std::string>>> notes;
    for (const char* name : {"install_manifest.txt", "install_dirs.txt"}) {
      const fs::path path = build / name;
      notes.emplace_back(path,
                         fs::exists(path) ? std::optional(test::ReadAll(path)) : std::nullopt);
    }
    const int status =
        Shell(std::string("'") + TEMPORA_CMAKE + "' --install '" + build.string() + "' --prefix '" +
              prefix.path().string() + "' > '" + prefix.path().string() + "/install.log' 2>&1");
    for (const auto& [path, text] : notes) {
      if (text) {
        test::WriteAll(path, *text);
      } else {
        fs::remove(path);
      }
    }
    ::close(lock);
    return status == 0;
  }();
  if (!installed) return std::nullopt;
  return prefix.path();
}

float FloatAt(const std::string& bytes, std::size_t at) {
  float value = 0;
  if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The minutes the session's slot-machine spin moved, from the journal.
int SlotsResult(const fs::path& doorDir) {
  const std::string journal = test::ReadAll(doorDir / "tempora.log");
  std::smatch m;
  if (!std::regex_search(journal, m, std::regex(" slots wager 5 result (-?[0-9]+) "))) {
    ADD_FAILURE() << "no spin in the journal:\n" << journal;
    return 0;
  }
  return std::stoi(m[1]);
}

// The caller at the other end of a socket handed to the door.
struct SocketCaller {
  explicit SocketCaller(int fd) : fd(fd) {}
  bool ReadUntil(const std::string& text, std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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

// What the BBS hands the script: its arguments and environment.
struct BbsStart {
  std::vector<std::string> args;
  std::vector<std::string> environment;
};

struct Recipe {
  const char* package;
  const char* script;
  // Lays out the BBS's directory `bbs` as the package does before it
  // starts the door; returns how it starts the script. `socket` is the
  // descriptor of the caller's socket the door inherits, for a package that
  // hands the caller over that way (-1 for the others).
  std::function<BbsStart(const fs::path& bbs, int socket)> prepare;
  // What the caller types after the menu has come, one step at a time; each
  // step ends at a "Press <ANY> key" that a blank answers.
  std::vector<std::string> steps;
  // What the package reads back after the session (`door` is the door
  // directory, for the journal).
  std::function<void(const fs::path& bbs, const fs::path& door)> check;
  const char* route;
  bool socket = false;
  // Accounts the door directory holds before the session, as
  // `tempora-accounts import --csv` takes them (name,balance lines).
  const char* accounts = nullptr;
};

const test::BbsCaller kCaller;

std::vector<Recipe> Recipes() {
  return {
      {"Synchronet, DOOR.SYS",
       "synchronet-doorsys.sh",
       [](const fs::path& bbs, int) {
         // SCFG's command line: the script, %f, %#.
         Write(bbs / "node3/DOOR.SYS",
               test::SynchronetDoorSys({kCaller.realName, kCaller.userName, 3},
                                       (bbs / "node3/").string(), (bbs / "data/").string(), 25));
         return BbsStart{{(bbs / "node3/DOOR.SYS").string(), "3"}, {}};
       },
       {"D10\r", "S5\r"},
       [](const fs::path& bbs, const fs::path& door) {
         const std::string left = test::ReadAll(bbs / "node3/DOOR.SYS");
         EXPECT_EQ(SplitLines(left, 52).at(41), std::to_string(25 - 10 + SlotsResult(door)))
             << "the Minutes less the deposit, plus what the spin moved";
         EXPECT_EQ(left.find('\r'), std::string::npos);
       },
       "sbbs"},
      {"Synchronet, DOOR.SYS, a caller with more than 32767 Minutes",
       "synchronet-doorsys.sh",
       [](const fs::path& bbs, int) {
         Write(bbs / "node1/DOOR.SYS",
               test::SynchronetDoorSys({kCaller.realName, kCaller.userName, 1},
                                       (bbs / "node1/").string(), (bbs / "data/").string(), 40000));
         return BbsStart{{(bbs / "node1/DOOR.SYS").string(), "1"}, {}};
       },
       {"D10\r"},
       [](const fs::path& bbs, const fs::path& door) {
         EXPECT_EQ(SplitLines(test::ReadAll(bbs / "node1/DOOR.SYS"), 52).at(41), "32757");
         EXPECT_NE(test::ReadAll(door / "stderr.log")
                       .find("DOOR.SYS line 42 is 32767, the most the BBS writes there"),
                   std::string::npos)
             << test::ReadAll(door / "stderr.log");
       },
       "sbbs"},
      {"Synchronet, DOOR32.SYS",
       "synchronet-door32.sh",
       [](const fs::path& bbs, int) {
         Write(bbs / "node2/DOOR32.SYS",
               test::SynchronetDoor32({kCaller.realName, kCaller.userName, 2}, 85));
         return BbsStart{{(bbs / "node2/DOOR32.SYS").string(), "2"}, {}};
       },
       // MODUSER.DAT does not give the Minutes: the door can take back only
       // what it has given, so the caller withdraws first.
       {"W10\r", "D5\r", "S5\r"},
       [](const fs::path& bbs, const fs::path& door) {
         const std::string modUser = test::ReadAll(bbs / "node2/MODUSER.DAT");
         EXPECT_EQ(modUser,
                   std::string(8, '\n') + std::to_string(10 - 5 + SlotsResult(door)) + "\n")
             << "line 9: the minutes the session moved";
       },
       "sbbs",
       false,
       "inkwell,20\n"},
      {"ENiGMA 1/2, DOOR32.SYS",
       "enigma-door32.sh",
       [](const fs::path& bbs, int) {
         Write(bbs / "drop/node2/DOOR32.SYS",
               test::EnigmaDoor32({kCaller.realName, kCaller.userName, 2}));
         return BbsStart{{"2", (bbs / "drop/node2/DOOR32.SYS").string()}, {}};
       },
       {"D10\r", "S5\r"},
       [](const fs::path& bbs, const fs::path&) {
         EXPECT_FALSE(fs::exists(bbs / "drop/node2/MODUSER.DAT"));
         EXPECT_FALSE(fs::exists(bbs / "nwork")) << "nothing leaves the door";
       },
       "none"},
      {"ENiGMA 1/2, DOOR.SYS",
       "enigma-doorsys.sh",
       [](const fs::path& bbs, int) {
         Write(bbs / "drop/node4/DOOR.SYS",
               test::EnigmaDoorSys({kCaller.realName, kCaller.userName, 4}));
         return BbsStart{{"4", (bbs / "drop/node4/DOOR.SYS").string()}, {}};
       },
       {"D10\r", "S5\r"},
       [](const fs::path& bbs, const fs::path&) {
         // The minutes ENiGMA wrote, less the one the session may have seen
         // turn: the deposit and the game went nowhere.
         const std::string left = SplitLines(test::ReadAll(bbs / "drop/node4/DOOR.SYS"), 52).at(18);
         EXPECT_TRUE(left == "256" || left == "255") << left;
       },
       "none"},
      {"WWIV",
       "wwiv.sh",
       [](const fs::path& bbs, int) {
         std::vector<std::string> doorSys = test::DoorSysLines();
         doorSys[25] = "3";  // the user number
         doorSys[32] = (bbs / "data").string();
         doorSys[33] = (bbs / "gfiles").string();
         Write(bbs / "temp1/DOOR.SYS", JoinLines(doorSys, "\r\n"));
         Write(bbs / "data/user.lst", std::string(5 * 1024, '\0'));
         return BbsStart{{"1", (bbs / "temp1/DOOR.SYS").string()}, {}};
       },
       {"D10\r"},
       [](const fs::path& bbs, const fs::path&) {
         const std::string users = test::ReadAll(bbs / "data/user.lst");
         EXPECT_EQ(FloatAt(users, 3 * 1024 + 872), -600.0f) << "10 minutes less extratime";
         std::string expected(5 * 1024, '\0');
         const float extratime = -600.0f;
         std::memcpy(expected.data() + 3 * 1024 + 872, &extratime, sizeof extratime);
         EXPECT_EQ(users, expected) << "nothing else changed";
       },
       "exec"},
      {"Mystic",
       "mystic.sh",
       [](const fs::path& bbs, int) {
         std::vector<std::string> lines =
             SplitLines(tempora::testing::DataFile("door32.sys"), 11, false);
         lines[0] = "2";
         lines[1] = "0";
         lines[8] = "60";
         Write(bbs / "temp1/door32.sys", JoinLines(lines, "\n"));
         return BbsStart{{"1", (bbs / "temp1/door32.sys").string()}, {}};
       },
       {"D10\r"},
       [](const fs::path&, const fs::path&) {},
       "none"},
      {"Talisman",
       "talisman.sh",
       [](const fs::path& bbs, int socket) {
         const std::string handle = std::to_string(socket);
         std::vector<std::string> lines =
             SplitLines(tempora::testing::DataFile("door32.sys"), 11, false);
         lines[0] = "2";
         lines[1] = handle;
         lines[8] = "60";
         Write(bbs / "temp/1/door32.sys", JoinLines(lines, "\r\n"));
         return BbsStart{{"1", handle}, {"TALISMAN_DIR=" + bbs.string()}};
       },
       {"D10\r"},
       [](const fs::path&, const fs::path&) {},
       "none",
       true},
  };
}

TEST(RecipesRealRun, EachRecipeInstalledAsTheGuideSaysRunsTheDoorAndTheBbsGetsTheMinutes) {
  if (test::RunnableDoorBinary().empty()) GTEST_SKIP() << "no door binary";
  const std::optional<fs::path> prefix = InstalledPrefix();
  ASSERT_TRUE(prefix) << "cmake --install failed";
  const fs::path share = *prefix / "share/tempora";
  for (const Recipe& recipe : Recipes()) {
    SCOPED_TRACE(recipe.package);
    test::TempDir top;
    const fs::path bbs = top.path() / "bbs";
    const fs::path door = top.path() / "door";
    fs::create_directories(bbs);
    fs::create_directories(door);
    // The guide's install: the display files and the recipe copied from the
    // share directory, no mode changed.
    ASSERT_EQ(Shell("cp '" + share.string() + "'/*.ans '" + share.string() + "'/*.bbs '" +
                    (share / "recipes" / recipe.script).string() + "' '" +
                    (share / "recipes/tempora.cfg").string() + "' '" + door.string() + "'"),
              0);
    if (std::string(recipe.script) == "wwiv.sh") {
      ASSERT_EQ(
          Shell("cp '" + (share / "recipes/wwiv-time").string() + "' '" + door.string() + "'"), 0);
    }
    if (recipe.accounts != nullptr) {
      Write(top.path() / "accounts.csv", std::string("name,balance\n") + recipe.accounts);
      ASSERT_EQ(
          Shell("cd '" + door.string() + "' && '" + (*prefix / "bin/tempora-accounts").string() +
                "' import --csv ../accounts.csv"),
          0);
    }
    // The caller's socket: one end stays open across the door's exec, the
    // test is the caller on the other.
    int pair[2] = {-1, -1};
    if (recipe.socket) {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      ::fcntl(pair[1], F_SETFD, 0);
    }
    BbsStart start = recipe.prepare(bbs, pair[1]);
    // The BBS starts the script by its path in the door directory, from a
    // directory of its own.
    test::DoorOnPty session(bbs, (door / recipe.script).string(), start.args, 0, 0,
                            start.environment);
    if (pair[1] >= 0) ::close(pair[1]);
    ASSERT_TRUE(session.started());
    SocketCaller onSocket(pair[0]);
    auto readUntil = [&](const std::string& text, std::size_t from) {
      return recipe.socket ? onSocket.ReadUntil(text, from) : session.ReadUntil(text, from, 30);
    };
    auto output = [&]() -> const std::string& {
      return recipe.socket ? onSocket.output : session.output();
    };
    auto write = [&](const std::string& bytes) {
      return recipe.socket ? onSocket.Write(bytes) : session.Write(bytes);
    };
    ASSERT_TRUE(readUntil("-----Enter Option: ", 0))
        << output() << test::ReadAll(door / "stderr.log") << test::ReadAll(door / "ARCHWY.ERR");
    for (const std::string& step : recipe.steps) {
      SCOPED_TRACE(step);
      const std::size_t from = output().size();
      ASSERT_TRUE(write(step));
      ASSERT_TRUE(readUntil("Press <ANY> key", from)) << output().substr(from);
      const std::size_t menu = output().size();
      ASSERT_TRUE(write(" "));
      ASSERT_TRUE(readUntil("-----Enter Option: ", menu)) << output().substr(menu);
    }
    ASSERT_TRUE(write("q"));
    EXPECT_EQ(session.WaitExit(10), 0);
    if (pair[0] >= 0) ::close(pair[0]);
    EXPECT_FALSE(fs::exists(door / "ARCHWY.ERR")) << test::ReadAll(door / "ARCHWY.ERR");
    EXPECT_NE(test::ReadAll(door / "tempora.log").find(std::string(" route ") + recipe.route + " "),
              std::string::npos)
        << test::ReadAll(door / "tempora.log") << test::ReadAll(door / "stderr.log") << output();
    recipe.check(bbs, door);
  }
}

// Installed, every recipe is executable and names the installed door.
TEST(RecipesRealRun, InstalledRecipesAreExecutableAndStartTheInstalledDoor) {
  if (test::RunnableDoorBinary().empty()) GTEST_SKIP() << "no door binary";
  const std::optional<fs::path> prefix = InstalledPrefix();
  ASSERT_TRUE(prefix) << "cmake --install failed";
  for (const auto& entry : fs::directory_iterator(kRecipes)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const fs::path installed = *prefix / "share/tempora/recipes" / name;
    struct stat st {};
    ASSERT_EQ(::stat(installed.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, name == "tempora.cfg" ? 0644u : 0755u);
    const std::string text = test::ReadAll(installed);
    EXPECT_EQ(text.find("@bindir@"), std::string::npos);
    if (test::ReadAll(entry.path()).find("@bindir@") != std::string::npos) {
      EXPECT_NE(text.find("exec " + (*prefix / "bin/tempora").string() + " "), std::string::npos);
    }
  }
}

// Two ENiGMA callers who gave the same real name: ENiGMA's unique user
// names (DOOR32.SYS line 7) keep their accounts apart under the recipe's
// /KEY=ALIAS.
TEST(RecipesRealRun, TwoEnigmaCallersWithOneRealNameHaveTwoAccounts) {
  if (test::RunnableDoorBinary().empty()) GTEST_SKIP() << "no door binary";
  const std::optional<fs::path> prefix = InstalledPrefix();
  ASSERT_TRUE(prefix) << "cmake --install failed";
  const fs::path share = *prefix / "share/tempora";
  test::TempDir top;
  const fs::path door = top.path() / "door";
  fs::create_directories(door);
  ASSERT_EQ(
      Shell("cp '" + share.string() + "'/main.* '" + (share / "recipes/enigma-door32.sh").string() +
            "' '" + (share / "recipes/tempora.cfg").string() + "' '" + door.string() + "'"),
      0);
  struct Call {
    test::BbsCaller caller;
    const char* deposit;
  };
  for (const Call& call :
       {Call{{"Test Caller", "first", 1}, "D10\r"}, Call{{"Test Caller", "second", 2}, "D5\r"}}) {
    SCOPED_TRACE(call.caller.userName);
    const fs::path drop =
        top.path() / ("drop/node" + std::to_string(call.caller.node) + "/DOOR32.SYS");
    Write(drop, test::EnigmaDoor32(call.caller));
    test::DoorOnPty session(top.path(), (door / "enigma-door32.sh").string(),
                            {std::to_string(call.caller.node), drop.string()});
    ASSERT_TRUE(session.ReadUntil("-----Enter Option: ", 0, 10)) << session.output();
    const std::size_t from = session.output().size();
    ASSERT_TRUE(session.Write(call.deposit));
    ASSERT_TRUE(session.ReadUntil("Press <ANY> key", from, 10)) << session.output().substr(from);
    ASSERT_TRUE(session.Write(" q"));
    EXPECT_EQ(session.WaitExit(10), 0);
  }
  const fs::path csv = top.path() / "accounts.csv";
  ASSERT_EQ(Shell("cd '" + door.string() + "' && '" + (*prefix / "bin/tempora-accounts").string() +
                  "' export --csv > '" + csv.string() + "'"),
            0);
  const std::string today = test::ReadAll(csv).substr(test::ReadAll(csv).find(",10,") + 4, 10);
  EXPECT_EQ(test::ReadAll(csv),
            "name,balance,lastDate,depositedToday,withdrawnToday\n"
            "first,10," +
                today +
                ",10,-10\n"
                "second,5," +
                today + ",5,-5\n");
  const std::string journal = test::ReadAll(door / "tempora.log");
  EXPECT_NE(journal.find(" deposit 10 balance 10 remaining 536 route none caller first\n"),
            std::string::npos)
      << journal;
  EXPECT_NE(journal.find(" deposit 5 balance 5 remaining 541 route none caller second\n"),
            std::string::npos)
      << journal;
}

// Synchronet with "Program Can Modify User Data" off leaves the MODUSER.DAT
// of the last session: under the DOOR32.SYS recipe nothing moves, the caller
// reads why at every try, and the sysop in stderr.log and ARCHWY.ERR.
TEST(RecipesRealRun, AModUserDatLeftAtStartMovesNothingAndSaysSo) {
  if (test::RunnableDoorBinary().empty()) GTEST_SKIP() << "no door binary";
  const std::optional<fs::path> prefix = InstalledPrefix();
  ASSERT_TRUE(prefix) << "cmake --install failed";
  const fs::path share = *prefix / "share/tempora";
  test::TempDir top;
  const fs::path door = top.path() / "door";
  const fs::path node = top.path() / "bbs/node2";
  fs::create_directories(door);
  ASSERT_EQ(Shell("cp '" + share.string() + "'/main.* '" +
                  (share / "recipes/synchronet-door32.sh").string() + "' '" +
                  (share / "recipes/tempora.cfg").string() + "' '" + door.string() + "'"),
            0);
  Write(top.path() / "accounts.csv", "name,balance\ninkwell,20\n");
  ASSERT_EQ(Shell("cd '" + door.string() + "' && '" + (*prefix / "bin/tempora-accounts").string() +
                  "' import --csv ../accounts.csv > /dev/null"),
            0);
  Write(node / "DOOR32.SYS", test::SynchronetDoor32({kCaller.realName, kCaller.userName, 2}, 85));
  const std::string left = "\n\n\n\n\n\n\n\n-4\n";
  Write(node / "MODUSER.DAT", left);
  test::DoorOnPty session(top.path() / "bbs", (door / "synchronet-door32.sh").string(),
                          {(node / "DOOR32.SYS").string(), "2"});
  ASSERT_TRUE(session.ReadUntil("-----Enter Option: ", 0, 10)) << session.output();
  for (const char* step : {"W10\r", "D5\r"}) {
    SCOPED_TRACE(step);
    const std::size_t from = session.output().size();
    ASSERT_TRUE(session.Write(step));
    ASSERT_TRUE(session.ReadUntil(
        "This BBS is not reading the bank's changes: no minutes can move!", from, 10))
        << session.output().substr(from);
    ASSERT_TRUE(session.ReadUntil("Press <ANY> key", from, 10));
    const std::size_t menu = session.output().size();
    ASSERT_TRUE(session.Write(" "));
    ASSERT_TRUE(session.ReadUntil("-----Enter Option: ", menu, 10));
  }
  ASSERT_TRUE(session.Write("q"));
  EXPECT_EQ(session.WaitExit(10), 0);
  EXPECT_EQ(test::ReadAll(node / "MODUSER.DAT"), left) << "what the BBS would read is untouched";
  const std::string note = "/TIME=SBBS: " + (node / "MODUSER.DAT").string() +
                           " was there when the door started, so the BBS is not reading back "
                           "what the door changes (set \"Program Can Modify User Data\" to Yes "
                           "for the door in SCFG): no minute moves in this session";
  EXPECT_NE(test::ReadAll(door / "stderr.log").find("tempora: " + note + "\n"), std::string::npos)
      << test::ReadAll(door / "stderr.log");
  EXPECT_EQ(test::ReadAll(door / "ARCHWY.ERR").rfind("Archway: NOTE " + note + " ON ", 0), 0u)
      << test::ReadAll(door / "ARCHWY.ERR");
  EXPECT_FALSE(fs::exists(door / "tempora.log")) << "nothing moved, nothing journalled";
  const fs::path csv = top.path() / "after.csv";
  ASSERT_EQ(Shell("cd '" + door.string() + "' && '" + (*prefix / "bin/tempora-accounts").string() +
                  "' export --csv > '" + csv.string() + "'"),
            0);
  EXPECT_NE(test::ReadAll(csv).find("\ninkwell,20,"), std::string::npos) << test::ReadAll(csv);
}

// A start script whose stderr.log cannot be written says so in the system
// log, and the door still runs.
TEST(RecipesRealRun, AScriptThatCannotWriteItsLogSaysSoThroughLogger) {
  if (test::RunnableDoorBinary().empty()) GTEST_SKIP() << "no door binary";
  const std::optional<fs::path> prefix = InstalledPrefix();
  ASSERT_TRUE(prefix) << "cmake --install failed";
  const fs::path share = *prefix / "share/tempora";
  test::TempDir top;
  const fs::path door = top.path() / "door";
  fs::create_directories(door / "stderr.log");  // a directory: no file can be appended there
  ASSERT_EQ(
      Shell("cp '" + share.string() + "'/main.* '" + (share / "recipes/enigma-door32.sh").string() +
            "' '" + (share / "recipes/tempora.cfg").string() + "' '" + door.string() + "'"),
      0);
  // A logger that keeps what it is told.
  const fs::path bin = top.path() / "bin";
  Write(bin / "logger",
        "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + (top.path() / "syslog").string() + "\n");
  fs::permissions(bin / "logger", fs::perms::owner_all);
  Write(top.path() / "drop/DOOR32.SYS", test::EnigmaDoor32(kCaller));
  const char* path = std::getenv("PATH");
  test::DoorOnPty session(
      top.path(), (door / "enigma-door32.sh").string(),
      {"1", (top.path() / "drop/DOOR32.SYS").string()}, 0, 0,
      {"PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
  ASSERT_TRUE(session.ReadUntil("-----Enter Option: ", 0, 10)) << session.output();
  ASSERT_TRUE(session.Write("q"));
  EXPECT_EQ(session.WaitExit(10), 0);
  EXPECT_EQ(test::ReadAll(top.path() / "syslog"),
            "-t tempora cannot write " + door.string() +
                "/stderr.log: the door's notices go to the system log only\n");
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

// The guide shows every recipe whole, as it is installed with the prefix
// /usr/local.
TEST(Recipes, TheGuideShowsEachScriptAsItIsInstalled) {
  const std::string guide = test::ReadAll(fs::path(TEMPORA_SOURCE_DIR) / "docs/sysop-guide.md");
  for (const auto& entry : fs::directory_iterator(kRecipes)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::string text = test::ReadAll(entry.path());
    for (std::size_t at = text.find("@bindir@"); at != std::string::npos;
         at = text.find("@bindir@", at)) {
      text.replace(at, 8, "/usr/local/bin");
    }
    EXPECT_NE(guide.find("```\n" + text + "```\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace tempora
