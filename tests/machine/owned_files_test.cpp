// The door's own files: a planted link, FIFO, directory or device in their
// place is refused (error 75) and nothing it points at is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "harness/file_bytes.h"
#include "harness/temp_dir.h"
#include "machine/fault.h"
#include "machine/files.h"

namespace tempora {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// Checks opening by name when something other than the expected file or directory may sit at the
// path. Each test works in temporary directories of its own, puts an entry in place, opens it, and
// looks at the Fault or the returned handle. Where links are planted, a second directory shows
// whether anything was reached through them. The plants are crossed with several open modes; the
// other tests cover ordinary opening, ownership, directories and the BBS's exchange file.
struct Plant {
  const char* name;
  // Puts something in place of `path`; `outside` is a file elsewhere.
  std::function<void(const std::string& path, const std::string& outside)> make;
  const char* refusal;  // what the message names
};

const Plant kPlants[] = {
    {"link to a file outside",
     [](const std::string& path, const std::string& outside) {
       ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
     },
     "a symbolic link"},
    {"dangling link",
     [](const std::string& path, const std::string& outside) {
       // The target does not exist, so a creating open that followed the link would make
       // "precious.new" in the other directory.
       ASSERT_EQ(::symlink((outside + ".new").c_str(), path.c_str()), 0);
     },
     "a symbolic link"},
    {"link to a directory",
     [](const std::string& path, const std::string& outside) {
       ASSERT_EQ(::symlink(std::filesystem::path(outside).parent_path().c_str(), path.c_str()), 0);
     },
     "a symbolic link"},
    {"FIFO",
     [](const std::string& path, const std::string&) {
       // A plain blocking open of a FIFO for reading waits until a writer comes, so an opening
       // that did not guard against this would hang the test instead of failing it.
       ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
     },
     "a FIFO"},
    {"directory",
     [](const std::string& path, const std::string&) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
     "a directory"},
    {"link to a device",
     [](const std::string& path, const std::string&) {
       // The message must name the link and not the device: the entry itself is judged, not what
       // it leads to.
       ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
     },
     "a symbolic link"},
};

// Modes with and without O_CREAT are both needed: on the dangling link, an open that followed it
// would report a missing file without the flag and create one with it.
const int kOpenModes[] = {O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, O_RDWR, O_RDWR | O_CREAT};

TEST(OwnedFiles, PlantedFilesAreRefusedAndNothingOutsideChanges) {
  for (const Plant& plant : kPlants) {
    for (int flags : kOpenModes) {
      SCOPED_TRACE(std::string(plant.name) + ", flags " + std::to_string(flags));
      // New directories for each round, because symlink, mkfifo and mkdir fail when the path
      // already exists.
      TempDir door;
      TempDir elsewhere;
      const std::string outside = elsewhere / "precious";
      WriteAll(outside, "keep me");
      const std::string path = door / "tempora.dat";
      // An ASSERT that fails inside make returns from make only; the failure is recorded, but the
      // round goes on.
      plant.make(path, outside);
      try {
        UniqueFd fd = OpenOwnedFile(path, flags);
        ADD_FAILURE() << "opened";
      } catch (const Fault& e) {
        EXPECT_EQ(e.errorNumber(), err::PathFileAccess);
        EXPECT_NE(std::string(e.what()).find(plant.refusal), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      }
      EXPECT_EQ(ReadAll(outside), "keep me");
      EXPECT_FALSE(std::filesystem::exists(outside + ".new"));
    }
  }
}

TEST(OwnedFiles, RegularFilesOpenAsBeforeAndBlockingReadsStayBlocking) {
  TempDir door;
  const std::string path = door / "tempora.log";
  UniqueFd made = OpenOwnedFile(path, O_WRONLY | O_APPEND | O_CREAT);
  WriteFull(made.get(), "a line\n", 0, path);
  // Callers read and write this descriptor expecting to block, so O_NONBLOCK must not be set on
  // what they get.
  EXPECT_EQ(::fcntl(made.get(), F_GETFL) & O_NONBLOCK, 0);
  made.Close();
  UniqueFd again = OpenOwnedFile(path, O_RDONLY);
  // "a line\n" is 7 bytes, so the second open found the same file with its contents whole.
  EXPECT_EQ(FileLength(again.get()), 7);
  // A missing file without O_CREAT is the file-not-found it always was.
  try {
    OpenOwnedFile(door / "missing", O_RDWR);
    ADD_FAILURE() << "opened";
  } catch (const Fault& e) {
    EXPECT_EQ(e.errorNumber(), err::FileNotFound);
  }
  // A creating open in a missing directory is "path not found".
  try {
    // The system gives ENOENT for a missing file and a missing directory alike. With O_CREAT the
    // file would have been made, so the directory must be what is missing.
    OpenOwnedFile(door / "gone/tempora.dat", O_RDWR | O_CREAT);
    ADD_FAILURE() << "opened";
  } catch (const Fault& e) {
    EXPECT_EQ(e.errorNumber(), err::PathNotFound);
  }
}

TEST(OwnedFiles, AFileOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempDir door;
  const std::string path = door / "tempora.dat";
  WriteAll(path, "planted");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  const OwnedFile file = TryOpenOwnedFile(path, O_RDWR);
  EXPECT_FALSE(file);
  // A zero openError with a refusal text tells a file turned down for its owner from one the
  // system could not open.
  EXPECT_EQ(file.openError, 0);
  EXPECT_NE(file.refusal.find("owned by uid 65534"), std::string::npos) << file.refusal;
  // The directory's owner's files are the door's too.
  ASSERT_EQ(::chown(door.path().c_str(), 65534, 65534), 0);
  // Only the directory changed hands since the refusal, so the file's owner is compared with the
  // directory's owner at each open.
  EXPECT_TRUE(TryOpenOwnedFile(path, O_RDWR));
}

TEST(OwnedFiles, DirectoriesAreMadeAndLinksInTheirPlaceRefused) {
  TempDir door;
  TempDir elsewhere;
  const std::string path = door / "tempora.int.d";
  // A missing directory that may not be created gives an empty result, not a Fault; the planted
  // entries below throw in both modes.
  EXPECT_FALSE(OpenOwnedDirectory(path, false));
  EXPECT_TRUE(OpenOwnedDirectory(path, true));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_TRUE(OpenOwnedDirectory(path, false));

  const std::string linked = door / "linked.d";
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), linked.c_str()), 0);
  const std::string file = door / "file.d";
  WriteAll(file, "");
  for (const std::string& planted : {linked, file}) {
    SCOPED_TRACE(planted);
    for (bool create : {false, true}) {
      try {
        OpenOwnedDirectory(planted, create);
        ADD_FAILURE() << "opened";
      } catch (const Fault& e) {
        EXPECT_EQ(e.errorNumber(), err::PathFileAccess) << e.what();
      }
    }
  }
  // The link led to a real directory, which following it would have opened; nothing may have been
  // put there.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace tempora

namespace tempora {
namespace {

// The exchange file is the BBS's: whoever owns it, but never through a link.
TEST(OwnedFiles, ANamedBbsFileIsAnyonesButNeverALink) {
  test::TempDir bbs;
  test::TempDir elsewhere;
  const std::string path = bbs / "doors.tmp";
  test::WriteAll(path, "");
  // Only root can give the file away. Other users still run the test, with a file of their own.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  EXPECT_TRUE(OpenNamedBbsFile(path, O_RDWR | O_CREAT));
  // The name must be free before the link can take it.
  std::filesystem::remove(path);
  // "made" does not exist, so O_CREAT through the link would create it and the directory would no
  // longer be empty at the end.
  ASSERT_EQ(::symlink((elsewhere / "made").c_str(), path.c_str()), 0);
  try {
    OpenNamedBbsFile(path, O_RDWR | O_CREAT);
    ADD_FAILURE() << "opened";
  } catch (const Fault& e) {
    EXPECT_EQ(e.errorNumber(), err::PathFileAccess) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace tempora
