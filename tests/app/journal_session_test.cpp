// The transaction journal over whole sessions: what goes into tempora.log
// (one line for each accepted deposit, withdrawal and play, nothing of the
// drop file's secrets), what does not (a refused amount, a deposit undone
// by a failed report), and a journal that cannot be written, which leaves
// the transaction standing and the session running.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/journal.h"
#include "bank_test_support.h"

namespace tempora {
namespace {

using banktest::Account;
using banktest::Accounts;
using banktest::ExchangeBytes;
using banktest::ExchangeTotal;
using banktest::kToday;
using banktest::Prepare;
using test::Session;

const std::string kPassword = test::DoorSysLines().at(13);  // DOOR.SYS line 14

std::string Journal(const Session& s) {
  return s.ReadFile(std::string(kJournalFileName)).value_or("");
}

void CopySlotArt(const Session& s) {
  std::filesystem::copy_file(std::filesystem::path(TEMPORA_SOURCE_DIR) / "data" / "slotmach.ans",
                             s.dir() / "slotmach.ans");
}

TEST(JournalSession, DepositWithdrawalAndPlayLeaveExactlyTheirLines) {
  Session s;
  Prepare(s);
  CopySlotArt(s);
  ASSERT_NE(s.ReadFile("DOOR.SYS").value_or("").find(kPassword), std::string::npos)
      << "the caller's drop file carries a password";
  // A refused deposit (more than the time remaining) comes first: no line.
  s.line.Type("D99\r D10\r W5\r S5\r Q");
  EXPECT_EQ(s.RunProgram(), 0);
  ASSERT_TRUE(s.ErrorLog().empty());

  // The play's result is chance: the exchange file holds the session's sum.
  const int play = ExchangeTotal(ExchangeBytes(s).value_or("")) - (-10 + 5);
  const std::string when = std::string(kToday) + " 12:00:00 node 1 ";
  EXPECT_EQ(Journal(s),
            when + "deposit 10 balance 10 remaining 35 route exchange caller Ada Quill\n" + when +
                "withdrawal 5 balance 5 remaining 40 route exchange caller Ada Quill\n" + when +
                "slots wager 5 result " + std::to_string(play) + " balance 5 remaining " +
                std::to_string(40 + play) + " route exchange caller Ada Quill\n");
  EXPECT_EQ(Journal(s).find(kPassword), std::string::npos);
  EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 5, kToday, 5, -5)});
}

TEST(JournalSession, ADepositUndoneByAFailedReportIsNotJournalled) {
  Session s;
  banktest::Caller caller;
  caller.exchangeDirectory = false;  // the report cannot be written
  Prepare(s, caller);
  s.line.Type("D10\r Q");
  EXPECT_EQ(s.RunProgram(), 0);
  ASSERT_EQ(s.ErrorLog().size(), 1u) << "the report's error ended the session";
  EXPECT_EQ(Journal(s), "");
}

TEST(JournalSession, AJournalThatCannotBeWrittenLeavesTheDepositAndTheSession) {
  Session s;
  Prepare(s);
  // A directory where the journal should be: it cannot be opened for append.
  std::filesystem::create_directory(s.dir() / std::string(kJournalFileName));
  const std::string doorSysBefore = *s.ReadFile("DOOR.SYS");
  s.line.Type("D10\r Q");
  ::testing::internal::CaptureStderr();
  const int code = s.RunProgram();
  const std::string note = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);

  EXPECT_TRUE(s.ErrorLog().empty()) << "not an error end";
  EXPECT_NE(note.find("tempora: journal not written"), std::string::npos) << note;
  EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account("Ada Quill", 10, kToday, 10, -10)});
  EXPECT_EQ(ExchangeTotal(ExchangeBytes(s).value_or("")), -10);
  // The balance screen and the menu came, and Q ended the session in order.
  EXPECT_NE(s.Sent().find("Your current Balance is 10 minutes."), std::string::npos);
  EXPECT_NE(s.Sent().find("Time-Rem: 35"), std::string::npos);
  EXPECT_NE(s.ReadFile("DOOR.SYS"), doorSysBefore) << "written back";
}

}  // namespace
}  // namespace tempora
