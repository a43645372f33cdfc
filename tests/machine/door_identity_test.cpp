// Run as root, the door and its tool become the door directory's owner.
#include "machine/door_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness/temp_dir.h"

namespace tempora {
namespace {

constexpr std::string_view kPasswd =
    "root:x:0:0:root:/root:/bin/bash\n"
    "# a comment\n"
    "bbs:x:1200:1300:BBS:/home/bbs:/bin/sh\n"
    "broken:x:notanumber:5::/:/bin/sh\n"
    "half:x:1400\n"
    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin";
constexpr std::string_view kGroup =
    "root:x:0:\n"
    "bbs:x:1300:\n"
    "dialout:x:20:ann,bbs\n"
    "doors:x:1500:bbsuser,bbs,other\n"
    "bbsfriends:x:1600:bbsx\n"
    "again:x:1300:bbs\n"
    "bad:x::bbs\n";

TEST(DoorIdentity, TheUserAndGroupFilesGiveTheWholeIdentity) {
  struct Case {
    const char* name;
    uid_t uid;
    Identity expected;
  } cases[] = {
      // Listed in two groups by name (not by a name that only starts the
      // same), its primary group once.
      {"known user", 1200, {1200, 1300, {1300, 20, 1500}}},
      {"listed in no group", 65534, {65534, 65534, {65534}}},
      // Not in the files (a broken or cut line is no entry): the
      // directory's group only.
      {"unknown uid", 4242, {4242, 777, {777}}},
      {"cut line", 1400, {1400, 777, {777}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IdentityFrom(kPasswd, kGroup, c.uid, 777), c.expected);
  }
}

// In a child, which the identity change leaves for good: its ids after
// TakeDirectoryOwnersIdentity for a directory owned by `owner`, written as
// "uid gid groups...", or the refusal.
std::string IdsAfterTaking(uid_t owner, gid_t group) {
  test::TempDir dir;
  if (::chown(dir.path().c_str(), owner, group) != 0) return "chown failed";
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string said = TakeDirectoryOwnersIdentity(dir.path().string());
    if (said.empty()) {
      uid_t r, e, s;
      gid_t gr, ge, gs;
      ::getresuid(&r, &e, &s);
      ::getresgid(&gr, &ge, &gs);
      said = std::to_string(r) + "/" + std::to_string(e) + "/" + std::to_string(s) + " " +
             std::to_string(gr) + "/" + std::to_string(ge) + "/" + std::to_string(gs);
      gid_t groups[64];
      const int count = ::getgroups(64, groups);
      for (int i = 0; i < count; ++i) said += " " + std::to_string(groups[i]);
      // Root's rights are gone for good.
      if (::setuid(0) == 0) said += " ROOT AGAIN";
    }
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return said;
}

TEST(DoorIdentity, RootBecomesTheOwnerOfTheDoorDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: only root takes another user's identity";
  // A uid the system's files do not know: the directory's group alone.
  EXPECT_EQ(IdsAfterTaking(4242, 4343), "4242/4242/4242 4343/4343/4343 4343");
  // A directory root owns keeps root.
  const std::string root = IdsAfterTaking(0, 0);
  EXPECT_EQ(root.substr(0, 12), "0/0/0 0/0/0 ") << root;
  const Identity nobody = IdentityOfUser(65534, 65534);
  std::string expected = "65534/65534/65534 " + std::to_string(nobody.gid) + "/" +
                         std::to_string(nobody.gid) + "/" + std::to_string(nobody.gid);
  for (gid_t g : nobody.groups) expected += " " + std::to_string(g);
  EXPECT_EQ(IdsAfterTaking(65534, 4343), expected);
}

TEST(DoorIdentity, AnyoneElseStaysWhoTheyAre) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root, the identity is taken (the test above)";
  test::TempDir dir;
  EXPECT_EQ(TakeDirectoryOwnersIdentity(dir.path().string()), "");
  EXPECT_EQ(TakeDirectoryOwnersIdentity("/"), "");
}

}  // namespace
}  // namespace tempora
