// The planted and garbled intent records (tests/app/planted_intents.h) met
// by tempora-accounts, which completes killed doors' changes before its own:
// once as the door directory's owner and once as root. Nothing outside the
// door's files changes, no balance changes without a journal line, and the
// next run finds nothing left to stop at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/account_test_support.h"
#include "app/planted_intents.h"
#include "harness/file_bytes.h"
#include "tools/tool_runner.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::RunToolAs;
using testing::ScratchDir;
using testing::ToolResult;

constexpr uid_t kOwner = 65534;  // the door directory's owner in the root runs

// Gives everything in `dir` (links themselves, not what they name) to `uid`.
void GiveAway(const fs::path& dir, uid_t uid) {
  ::lchown(dir.c_str(), uid, uid);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    ::lchown(entry.path().c_str(), uid, uid);
  }
}

enum class Runner { Owner, Root };

void RunPlantedCases(Runner runner) {
  const bool root = ::geteuid() == 0;
  for (const intenttest::PlantedCase& c : intenttest::PlantedCases()) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ScratchDir away;
    // Outside the door directory, readable by root alone.
    ::chmod(away.path().c_str(), 0700);
    const intenttest::Outside outside{away.path() / "victim", away.path() / "made"};
    test::WriteAll(outside.victim, "secret\n");
    ::chmod(outside.victim.c_str(), 0600);
    const fs::path accounts = dir.path() / "tempora.dat";
    test::WriteAll(accounts, intenttest::FileOf(intenttest::Fixture()));
    c.plant(dir.path(), outside);
    if (root) GiveAway(dir.path(), kOwner);

    const ToolResult result = runner == Runner::Root || !root
                                  ? RunTool(dir.path().string(), {"compact"})
                                  : RunToolAs(kOwner, dir.path().string(), {"compact"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(test::ReadAll(accounts), intenttest::FileOf(c.accountsAfter));
    EXPECT_EQ(test::ReadAll(outside.victim), "secret\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside.created)));
    const std::string journal = test::ReadAll(dir.path() / "tempora.log");
    if (c.refused) {
      EXPECT_NE(journal.find(" intent refused: "), std::string::npos) << journal;
      EXPECT_TRUE(ParseJournal(journal).empty()) << journal;
    } else {
      EXPECT_EQ(ParseJournal(journal).size(), 1u) << journal;
    }
    // The next run has nothing to refuse or complete.
    const ToolResult again = RunTool(dir.path().string(), {"compact"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(test::ReadAll(dir.path() / "tempora.log"), journal);
  }
}

TEST(PlantedIntentsThroughTheTool, AsTheDoorDirectorysOwner) { RunPlantedCases(Runner::Owner); }

TEST(PlantedIntentsThroughTheTool, AsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  RunPlantedCases(Runner::Root);
}

// Run as root, an intent file that is not the door directory owner's (a
// root-owned one in a directory another user owns) is refused: root's own
// files prove nothing about the door's.
TEST(PlantedIntentsThroughTheTool, AsRootAFileOfAnotherOwnerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ScratchDir dir;
  const fs::path accounts = dir.path() / "tempora.dat";
  test::WriteAll(accounts, intenttest::FileOf(intenttest::Fixture()));
  intenttest::Leave(dir.path(), EncodeIntent(intenttest::AnnsDeposit()));
  GiveAway(dir.path(), kOwner);
  ::lchown(intenttest::NodeFile(dir.path()).c_str(), 0, 0);
  const ToolResult result = RunTool(dir.path().string(), {"compact"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::ReadAll(accounts), intenttest::FileOf(intenttest::Fixture()));
  EXPECT_NE(test::ReadAll(dir.path() / "tempora.log").find(" intent refused: "), std::string::npos);
}

}  // namespace
}  // namespace tempora
