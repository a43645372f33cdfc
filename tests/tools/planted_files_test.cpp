// Another program of the BBS's user may plant anything in the door
// directory. For each of the door's own files, a link to a file elsewhere, a
// link to a file only root may read, a dangling link, a FIFO, a directory, a
// file of another user (and a huge sparse file where a size matters) is put
// in its place; then the account tool and a LOCAL session run once as the
// directory's owner and once as root. Nothing outside the door's files
// changes, the planted thing is left as it was, nothing waits for ever on a
// FIFO, and once the plant is gone the next session banks as always: no
// node is closed for good.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness/file_bytes.h"
#include "harness/pty_door.h"
#include "harness/session.h"
#include "harness/temp_dir.h"
#include "tool_runner.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOwner = testing::kOrdinaryUid;
using testing::ChownTree;
using testing::kSetpriv;

// What a tree holds, file by file: type, owner, mode, size, bytes or link.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                       std::to_string(st.st_size) + " ";
    if (S_ISLNK(st.st_mode)) what += fs::read_symlink(entry.path()).string();
    // A huge sparse file is told by its size and its blocks on disk.
    if (S_ISREG(st.st_mode) && st.st_size > (1 << 20)) what += std::to_string(st.st_blocks);
    if (S_ISREG(st.st_mode) && st.st_size <= (1 << 20)) what += test::ReadAll(entry.path());
    // By the entry's own name: a link is not followed to name it.
    files[entry.path().lexically_relative(dir).string()] = what;
  }
  return files;
}

// Places outside the door directory that a plant points at.
struct Elsewhere {
  test::TempDir dir;
  fs::path owned;     // a file of the door's owner
  fs::path rootOnly;  // a file only root may read or write
  fs::path missing;   // a name a dangling link names
  fs::path folder;    // a directory of the door's owner, with a node1 in it
  Elsewhere() {
    ::chmod(dir.path().c_str(), 0755);
    owned = dir.path() / "owned.txt";
    test::WriteAll(owned, "the owner's own file\n");
    ::chown(owned.c_str(), kOwner, kOwner);
    fs::create_directory(dir.path() / "root");
    ::chmod((dir.path() / "root").c_str(), 0700);
    rootOnly = dir.path() / "root" / "secret";
    test::WriteAll(rootOnly, "root's secret\n");
    ::chmod(rootOnly.c_str(), 0600);
    missing = dir.path() / "created";
    folder = dir.path() / "folder";
    fs::create_directory(folder);
    test::WriteAll(folder / "node1", "");
    ChownTree(folder, kOwner);
  }
};

struct Plant {
  const char* name;
  std::function<void(const fs::path& at, const Elsewhere& out)> make;
  bool leftAsItWas = true;  // false: a regular file of the owner the door may write to
};

const Plant kLinkToOwned{
    "link to the owner's file elsewhere",
    [](const fs::path& at, const Elsewhere& out) { fs::create_symlink(out.owned, at); }};
const Plant kLinkToRootOnly{
    "link to a root-only file",
    [](const fs::path& at, const Elsewhere& out) { fs::create_symlink(out.rootOnly, at); }};
const Plant kDanglingLink{"dangling link", [](const fs::path& at, const Elsewhere& out) {
                            fs::create_symlink(out.missing, at);
                          }};
const Plant kLinkToFolder{
    "link to a directory elsewhere",
    [](const fs::path& at, const Elsewhere& out) { fs::create_directory_symlink(out.folder, at); }};
const Plant kFifo{"FIFO", [](const fs::path& at, const Elsewhere&) { ::mkfifo(at.c_str(), 0600); }};
const Plant kDirectory{"directory",
                       [](const fs::path& at, const Elsewhere&) { fs::create_directory(at); }};
const Plant kFile{"regular file",
                  [](const fs::path& at, const Elsewhere&) { test::WriteAll(at, "planted\n"); }};
const Plant kRootsFile{"root's file", [](const fs::path& at, const Elsewhere&) {
                         test::WriteAll(at, "left by a root run\n");
                         ::chmod(at.c_str(), 0644);
                       }};
const Plant kSparseHuge{"sparse file of a terabyte",
                        [](const fs::path& at, const Elsewhere&) {
                          test::WriteAll(at, "");
                          fs::resize_file(at, std::uintmax_t{1} << 40);
                        },
                        false};

struct DoorFile {
  const char* path;  // in the door directory
  std::vector<Plant> plants;
};

std::vector<Plant> FilePlants() {
  return {kLinkToOwned, kLinkToRootOnly, kDanglingLink, kFifo, kDirectory, kRootsFile};
}

const DoorFile kDoorFiles[] = {
    {"tempora.dat",
     [] {
       std::vector<Plant> p = FilePlants();
       p.push_back(kSparseHuge);
       return p;
     }()},
    {"tempora.log",
     [] {
       std::vector<Plant> p = FilePlants();
       p.push_back(kSparseHuge);
       return p;
     }()},
    {"tempora.int", FilePlants()},
    {"tempora.int.d/node1", FilePlants()},
    {"tempora.int.d/pending", FilePlants()},
    {"ARCHWY.ERR", FilePlants()},
    {"tempora.int.d", {kLinkToFolder, kFile, kFifo}},
};

class PlantedFiles : public ::testing::TestWithParam<DoorFile> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "needs root: the runs as the directory's owner and as root both need it";
    binary_ = test::RunnableDoorBinary();
    if (binary_.empty()) GTEST_SKIP() << "no door binary";
    if (::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "no " << kSetpriv;
    ::setenv("TERM", "xterm", 1);
    // The build tree may lie where the owner cannot reach: a copy it can.
    ::chmod(programs_.path().c_str(), 0755);
    copied_ = (programs_.path() / "tempora").string();
    fs::copy_file(binary_, copied_);
  }

  // A door directory with every door file in it: an account by the tool,
  // then a LOCAL session's deposit.
  void MakeDoorDirectory(const fs::path& dir) {
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[32] = ".";
    test::WriteDoorSysNode(TEMPORA_SOURCE_DIR, dir, {"main.ans", "main.bbs"}, doorSys);
    ChownTree(dir, kOwner);
    ASSERT_EQ(
        testing::RunTool(dir.string(), {"import", "--csv"}, "name,balance\nAda Quill,20\n").status,
        0);
    LocalSession(dir, false, true);
    test::WriteAll(dir / "ARCHWY.ERR", "");
    ChownTree(dir, kOwner);
  }

  // A LOCAL session that deposits a minute when it gets the menu. Returns
  // whether it banked it; fails the test when the door does not end.
  bool LocalSession(const fs::path& dir, bool asOwner, bool mustBank) {
    std::vector<std::string> args = {"door.cfg", "LOCAL", "/NWORK=nwork"};
    std::string program = binary_;
    if (asOwner) {
      const std::string owner = std::to_string(kOwner);
      args.insert(args.begin(),
                  {"--reuid=" + owner, "--regid=" + owner, "--clear-groups", copied_});
      program = kSetpriv;
    }
    test::DoorOnPty door(dir, program, args, 25, 80);
    EXPECT_TRUE(door.started());
    bool banked = false;
    // A refused file ends the session at the start, after the error notice.
    if (door.ReadUntil("-----Enter Option: ", 0, 10)) {
      const std::size_t from = door.output().size();
      door.Write("D1\r");
      banked = door.ReadUntil("Your current Balance is", from, 10) &&
               door.ReadUntil("Press <ANY> key", from, 10);
      if (banked) door.Write(" q");
    }
    EXPECT_NE(door.WaitExit(15), -1) << "the door did not end";
    if (mustBank) {
      EXPECT_TRUE(banked) << door.output().substr(0, 4000);
    }
    return banked;
  }

  void Tool(const fs::path& dir, bool asOwner) {
    const std::vector<std::string> args = {"set", "Ada Quill", "31"};
    const testing::ToolResult result = asOwner ? testing::RunToolAs(kOwner, dir.string(), args)
                                               : testing::RunTool(dir.string(), args);
    // Either it worked on a file it may use or it said why not.
    if (result.status != 0) {
      EXPECT_FALSE(result.err.empty());
    }
  }

  std::string binary_;
  test::TempDir programs_;
  std::string copied_;
};

TEST_P(PlantedFiles, NothingOutsideChangesAndTheBankGoesOnOnceThePlantIsGone) {
  const DoorFile& file = GetParam();
  for (const Plant& plant : file.plants) {
    SCOPED_TRACE(std::string(file.path) + ": " + plant.name);
    Elsewhere out;
    test::TempDir door;
    MakeDoorDirectory(door.path());
    if (HasFatalFailure()) return;
    const fs::path at = door.path() / file.path;
    fs::remove_all(at);
    plant.make(at, out);
    if (plant.name != kRootsFile.name) ::lchown(at.c_str(), kOwner, kOwner);
    const std::map<std::string, std::string> outside = Snapshot(out.dir.path());
    const std::map<std::string, std::string> planted = Snapshot(door.path());
    for (bool asOwner : {true, false}) {
      SCOPED_TRACE(asOwner ? "as the owner" : "as root");
      Tool(door.path(), asOwner);
      LocalSession(door.path(), asOwner, false);
      EXPECT_EQ(Snapshot(out.dir.path()), outside);
      if (plant.leftAsItWas) {
        const std::map<std::string, std::string> now = Snapshot(door.path());
        const std::string name = at.lexically_relative(door.path()).string();
        if (name.starts_with("tempora.int.d/node")) {
          // What stands in an intent file's place is moved aside whole, for
          // the sysop, so that the node's next change can go on.
          std::vector<std::string> aside;
          for (const auto& [entry, what] : now) {
            if (entry.starts_with("tempora.int.d/refused-node1-") &&
                entry.find('/', sizeof "tempora.int.d/") == std::string::npos) {
              aside.push_back(what);
            }
          }
          ASSERT_EQ(aside.size(), 1u);
          EXPECT_EQ(aside[0], planted.at(name));
        } else {
          ASSERT_EQ(now.count(name), 1u);
          EXPECT_EQ(now.at(name), planted.at(name));
        }
      }
      EXPECT_FALSE(fs::exists(out.missing));
    }
    // The sysop (or the next clean-up) removes the plant: the bank works.
    fs::remove_all(at);
    EXPECT_TRUE(LocalSession(door.path(), true, true));
    EXPECT_EQ(Snapshot(out.dir.path()), outside);
  }
}

INSTANTIATE_TEST_SUITE_P(DoorFiles, PlantedFiles, ::testing::ValuesIn(kDoorFiles),
                         [](const ::testing::TestParamInfo<DoorFile>& info) {
                           std::string name;
                           for (const char* c = info.param.path; *c != '\0'; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
}  // namespace tempora
