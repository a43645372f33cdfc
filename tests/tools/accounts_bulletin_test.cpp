// The bulletin and stats commands, and the files the tool leaves in a door
// directory: whose they are and with which mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/account_file.h"
#include "app/account_test_support.h"
#include "tools/tool_runner.h"

namespace tempora {
namespace {

using testing::FileOf;
using testing::ReadBytes;
using testing::RunTool;
using testing::RunToolAs;
using testing::ScratchDir;
using testing::ToolResult;
using testing::WriteBytes;

constexpr uid_t kNobody = 65534;

AccountRecord Account(std::string_view name, std::int16_t balance) {
  return AccountRecord{AccountKey(name), balance, "12-25-2026", 0, 0};
}

// Four live accounts (one with CP437 letters, one with nothing banked) and
// a deleted record.
const std::vector<AccountRecord> kAccounts = {
    Account("Ann Lee", 120),
    Account("Bob Ray", 45),
    AccountRecord{std::string(40, '\0'), 0, std::string(10, '\0'), 0, 0},
    Account("\x8eke Str\x94m", 300),
    Account("Zero Person", 0),
};

// Two wins and a loss on the day, a bigger win the day before, a deposit,
// and a line a door is still writing.
const char kJournal[] =
    "12-25-2026 10:00:00 node 1 race wager 5 result 20 balance 120 remaining 50 caller Ann Lee\n"
    "12-25-2026 10:05:00 node 2 slots wager 10 result 30 balance 45 remaining 70 caller "
    "\x8eke Str\x94m\n"
    "12-25-2026 10:06:00 node 2 numbers wager 3 result -3 balance 45 remaining 67 caller Bob Ray\n"
    "12-24-2026 09:00:00 node 1 slots wager 10 result 630 balance 0 remaining 60 caller Old Win\n"
    "12-25-2026 11:00:00 node 1 deposit 10 balance 130 remaining 40 caller Ann Lee\n"
    "12-25-2026 11:01:00 node 1 slots wa";

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Expected(const char* name) {
  return Text(std::string(TEMPORA_SOURCE_DIR) + "/tests/tools/data/" + name);
}

class AccountsBulletin : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir.File("tempora.dat"), FileOf(kAccounts));
    std::ofstream(dir.File("tempora.log"), std::ios::binary) << kJournal;
  }
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(dir.path().string(), args);
  }
  ScratchDir dir;
};

TEST_F(AccountsBulletin, BulletinBytesForASmallAccountFile) {
  const ToolResult result = Run({"bulletin", "--date", "12-25-2026"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string ansi = Text(dir.File("bulletin.ans"));
  const std::string plain = Text(dir.File("bulletin.txt"));
  EXPECT_EQ(ansi, Expected("bulletin.ans"));
  EXPECT_EQ(plain, Expected("bulletin.txt"));
  // Every plain line is one screen row of at most 80 columns, CR LF ended.
  std::size_t rows = 0;
  for (std::size_t start = 0; start < plain.size(); ++rows) {
    const std::size_t end = plain.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 79u);
    start = end + 2;
  }
  EXPECT_EQ(rows, 17u);
  EXPECT_EQ(ansi.find('\x1a'), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("bulletin.ans.new." + std::to_string(getpid()))));
}

// Ties share their place and names are cut and cleaned as the door's
// top-ten screen shows them: the same ranking in both.
TEST_F(AccountsBulletin, TiesShareAPlaceAsOnTheDoorsTopTen) {
  WriteBytes(dir.File("tempora.dat"),
             FileOf({Account("Bob Ray", 45), Account("Ada Quill", 120),
                     Account("Carla Long-Name Who Types Everything Out", 300), Account("Dee", 120),
                     Account("Hal\x07", 70), Account("Jo", 45)}));
  const ToolResult result = Run({"bulletin", "--date", "12-25-2026"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string plain = Text(dir.File("bulletin.txt"));
  // The left box's rows, one after another.
  std::size_t at = 0;
  for (const char* row : {
           "|  1. Carla Long-Name Who T    300 min |",
           "\r\n|  2. Ada Quill                120 min |",
           "\r\n|  2. Dee                      120 min |",
           "\r\n|  4. Hal?                      70 min |",
           "\r\n|  5. Bob Ray                   45 min |",
           "\r\n|  5. Jo                        45 min |",
       }) {
    SCOPED_TRACE(row);
    const std::size_t found = plain.find(row, at);
    ASSERT_NE(found, std::string::npos) << plain;
    EXPECT_TRUE(at == 0 || found == at) << "not the next row:\n" << plain;
    at = found + std::string_view(row).size() + 38 + 1;  // past the right box
  }
}

// An empty account file and journal, or none at all (a door directory no
// caller has used yet): the bulletin says there is nothing yet.
TEST_F(AccountsBulletin, EmptyFilesGiveAnEmptyBulletin) {
  std::filesystem::remove(dir.File("tempora.log"));
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "no files" : "empty files");
    if (missing)
      std::filesystem::remove(dir.File("tempora.dat"));
    else
      WriteBytes(dir.File("tempora.dat"), {});
    const ToolResult result = Run({"bulletin", "--out", dir.File("empty")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string plain = Text(dir.File("empty.txt"));
    EXPECT_NE(plain.find("|  no minutes banked yet               |  no wins yet on this day  "),
              std::string::npos)
        << plain;
    EXPECT_TRUE(std::filesystem::exists(dir.File("empty.ans")));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("tempora.dat")));
}

TEST_F(AccountsBulletin, StatsPerDayAndPerGame) {
  struct Case {
    std::vector<std::string> args;
    std::string days;
  };
  const std::string header =
      "Day         Deposited  Withdrawn  Plays  Wagered  Paid back       Net\n";
  const std::string day24 =
      "12-24-2026          0          0      1       10        640      +630\n";
  const std::string day25 =
      "12-25-2026         10          0      3       18         65       +47\n";
  const Case cases[] = {
      {{"stats"},
       header + day24 + day25 +
           "Total              10          0      4       28        705      +677\n"},
      {{"stats", "--from", "12-25-2026"},
       header + day25 + "Total              10          0      3       18         65       +47\n"},
      {{"stats", "--to=12-24-2026"},
       header + day24 + "Total               0          0      1       10        640      +630\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    const ToolResult result = Run(c.args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, c.days.size()), c.days);
  }
  const ToolResult all = Run({"stats"});
  EXPECT_NE(all.out.find("Game        Plays  Wagered  Paid back  Realised  Expected\n"
                         "race            1        5         25     5.000     1.000\n"
                         "slots           2       20        680    34.000     0.942\n"
                         "numbers         1        3          0     0.000     0.808\n"),
            std::string::npos)
      << all.out;
  const ToolResult bad = Run({"stats", "--from", "2026-12-25"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("not mm-dd-yyyy"), std::string::npos);
}

// Run as root in a directory that belongs to the BBS's user, the tool acts
// as that user: its new files are that user's, and a replaced file keeps its
// mode and becomes that user's too (root's rights, which could keep another
// owner, are given up before anything is written).
TEST_F(AccountsBulletin, AsRootFilesStayTheDirectoryOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  std::filesystem::remove(dir.File("tempora.dat"));
  ASSERT_EQ(RunTool(dir.path().string(), {"import", "--csv"}, "name,balance\nAnn Lee,5\n").status,
            0);
  ASSERT_EQ(Run({"bulletin"}).status, 0);
  struct stat st {};
  for (const char* name : {"tempora.dat", "bulletin.ans", "bulletin.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(stat(dir.File(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
  }
  ASSERT_EQ(chown(dir.File("bulletin.ans").c_str(), 4242, 4343), 0);
  ASSERT_EQ(chmod(dir.File("bulletin.ans").c_str(), 0640), 0);
  ASSERT_EQ(Run({"bulletin"}).status, 0);
  ASSERT_EQ(stat(dir.File("bulletin.ans").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Run as a user who may not write there: a clear refusal that names the
// user to run it as, and nothing left behind.
TEST_F(AccountsBulletin, AnotherUsersFilesAreRefusedClearly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
  if (const std::string why = testing::UnreachableFor(kNobody, dir.path().parent_path());
      !why.empty())
    GTEST_SKIP() << "the scratch directory is out of the other user's reach: " << why;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.File("tempora.dat").c_str(), 0644), 0);
  const std::vector<std::byte> before = ReadBytes(dir.File("tempora.dat"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "Ann Lee", "7"}, std::vector<std::string>{"bulletin"}}) {
    SCOPED_TRACE(args[0]);
    const ToolResult result = RunToolAs(kNobody, dir.path().string(), args);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("run tempora-accounts as root"), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadBytes(dir.File("tempora.dat")), before);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace tempora
