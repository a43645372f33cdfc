/*
 * Checks the journal's text format and its file handling. Entries built by Entry() go through
 * FormatJournalLine, and the text is compared with literal lines, fed back through
 * ParseJournalLine and ParseJournal, or searched for masked control bytes. The file tests call
 * AppendJournal in a scratch directory and look at permissions, content already there, a path that
 * cannot be opened, and several writers sharing one file. They take their expected text from the
 * formatter, so the literal lines in the first test are what pins the format itself.
 */
#include "app/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "app/account_test_support.h"
#include "machine/fault.h"

namespace tempora {
namespace {

// Balance 50 and remaining 35 are fixed, and the route is left to its default, which the expected
// lines show as "exchange". For a game, amount is the signed result: a lost wager of 5 is amount
// -5, wager 5.
JournalEntry Entry(JournalEvent what, int amount, int wager = 0, std::string_view game = {}) {
  return JournalEntry{"06-15-2026", "10:22:33", 3, "Ann Lee", what, amount, wager, 50, 35, game};
}

TEST(Journal, OneLinePerEventWithEveryField) {
  struct Case {
    const char* name;
    JournalEntry entry;
    std::string line;
  };
  JournalEntry padded = Entry(JournalEvent::Withdrawal, 4);
  // A name padded with blanks to 40 characters; the line must end right after "Bo", with the
  // padding dropped.
  padded.caller = "Bo" + std::string(38, ' ');
  padded.route = "sbbs";
  const Case cases[] = {
      {"deposit", Entry(JournalEvent::Deposit, 10),
       "06-15-2026 10:22:33 node 3 deposit 10 balance 50 remaining 35 route exchange caller Ann "
       "Lee\n"},
      {"withdrawal, padded name", padded,
       "06-15-2026 10:22:33 node 3 withdrawal 4 balance 50 remaining 35 route sbbs caller Bo\n"},
      {"race lost", Entry(JournalEvent::Game, -5, 5, "race"),
       "06-15-2026 10:22:33 node 3 race wager 5 result -5 balance 50 remaining 35 route exchange "
       "caller Ann "
       "Lee\n"},
      {"slots won", Entry(JournalEvent::Game, 20, 10, "slots"),
       "06-15-2026 10:22:33 node 3 slots wager 10 result 20 balance 50 remaining 35 route exchange "
       "caller Ann "
       "Lee\n"},
      {"numbers", Entry(JournalEvent::Game, -1, 1, "numbers"),
       "06-15-2026 10:22:33 node 3 numbers wager 1 result -1 balance 50 remaining 35 route "
       "exchange caller Ann "
       "Lee\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatJournalLine(c.entry), c.line);
  }
}

TEST(Journal, LinesReadBackAsTheEntriesTheyWereWrittenFrom) {
  // The name's literal is split after \xa4 because a hex escape takes as many hex digits as
  // follow, and the "e" of "ez" is one.
  JournalEntry cp437 = Entry(JournalEvent::Game, 20, 10, "slots");
  // CP437 letters, as a drop file gives them (those from A0h up: 80h-9Fh
  // are C1 controls to an 8-bit terminal, and masked).
  cp437.caller =
      "Jos\xa0 Nu\xa4"
      "ez";
  cp437.route = "none";
  const JournalEntry entries[] = {
      Entry(JournalEvent::Deposit, 10), Entry(JournalEvent::Withdrawal, 4),
      Entry(JournalEvent::Game, -5, 5, "race"), cp437, Entry(JournalEvent::Game, -1, 1, "numbers")};
  std::string text;
  for (const JournalEntry& entry : entries) {
    SCOPED_TRACE(FormatJournalLine(entry));
    std::string line = FormatJournalLine(entry);
    text += line;
    // ParseJournalLine takes a line without its line end, while ParseJournal, given the joined
    // text below, needs the line ends to find complete lines.
    line.pop_back();
    EXPECT_EQ(ParseJournalLine(line), entry);
  }
  const std::vector<JournalEntry> all = ParseJournal(text);
  ASSERT_EQ(all.size(), std::size(entries));
  EXPECT_EQ(all[3], cp437);
}

TEST(Journal, ReadingPassesOverForeignAndTornLines) {
  const std::string good = FormatJournalLine(Entry(JournalEvent::Game, 20, 5, "race"));
  // Each line breaks the format in one place or more: a node that is no number, an unknown event,
  // a game without its wager and result, a misspelt "caler".
  for (const char* bad :
       {"", "garbage", "06-15-2026 10:22:33 node x deposit 1 balance 1 remaining 1 caller A",
        "06-15-2026 10:22:33 node 1 poker 1 balance 1 remaining 1 caller A",
        "06-15-2026 10:22:33 node 1 race 5 balance 1 remaining 1 caller A",
        "06-15-2026 10:22:33 node 1 deposit 1 balance 1 remaining 1 caler A"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseJournalLine(bad), std::nullopt);
  }
  // A journal of an older door names no time route: it was the exchange file.
  const std::optional<JournalEntry> unrouted = ParseJournalLine(
      "06-15-2026 10:22:33 node 3 deposit 10 balance 50 remaining 35 caller Ann Lee");
  ASSERT_TRUE(unrouted.has_value());
  EXPECT_EQ(unrouted->caller, "Ann Lee");
  EXPECT_EQ(unrouted->route, "exchange");
  // A door may be writing the last line: without its line end it is not read.
  const std::vector<JournalEntry> read = ParseJournal("junk\n" + good + good.substr(0, 30));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].amount, 20);
  EXPECT_TRUE(ParseJournal("").empty());
}

TEST(Journal, ControlCharactersInANameCannotStartALine) {
  JournalEntry entry = Entry(JournalEvent::Deposit, 1);
  entry.caller = "Eve\r\n06-15-2026 fake\x1b[2J";
  const std::string line = FormatJournalLine(entry);
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  // CR and LF are masked one for one, hence two question marks; of the escape sequence only the
  // ESC byte goes, and its harmless rest "[2J" stays as text.
  EXPECT_NE(line.find("caller Eve??06-15-2026 fake?[2J\n"), std::string::npos);
}

TEST(Journal, EightBitControlsAreMaskedAndLettersKept) {
  JournalEntry entry = Entry(JournalEvent::Deposit, 1);
  // 9Bh is CSI on an 8-bit terminal, 85h NEL, 7Fh DEL; 82h is a CP437 e
  // acute, but also a C1 control; A0h and above stay.
  entry.caller =
      "Eve\x9b"
      "2J\x85\x7f\x82t\xe9\xa0\xff";
  EXPECT_NE(FormatJournalLine(entry).find("caller Eve?2J???t\xe9\xa0\xff\n"), std::string::npos);
}

TEST(Journal, CreatedForEveryUserTheUmaskAllows) {
  testing::ScratchDir dir;
  const std::string path = dir.File("tempora.log");
  // The umask belongs to the whole process, so it is fixed for the append and put back at once.
  // With 002 a file created with mode 0666 comes out as 0664, whatever umask the test was started
  // under.
  const mode_t old = ::umask(002);
  AppendJournal(path, Entry(JournalEvent::Deposit, 10));
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST(Journal, AppendsAndNeverRewrites) {
  testing::ScratchDir dir;
  const std::string path = dir.File("tempora.log");
  { std::ofstream(path) << "earlier line\n"; }
  AppendJournal(path, Entry(JournalEvent::Deposit, 10));
  AppendJournal(path, Entry(JournalEvent::Game, -5, 5, "race"));
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "earlier line\n" + FormatJournalLine(Entry(JournalEvent::Deposit, 10)) +
                           FormatJournalLine(Entry(JournalEvent::Game, -5, 5, "race")));
}

TEST(Journal, UnwritableJournalIsAFault) {
  testing::ScratchDir dir;
  try {
    // The parent directory does not exist, so opening for append fails even though append may
    // create the file itself.
    AppendJournal(dir.File("missing/tempora.log"), Entry(JournalEvent::Deposit, 1));
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::PathNotFound);
  }
}

TEST(JournalProcesses, LinesOfManyNodesNeverInterleave) {
  testing::ScratchDir dir;
  const std::string path = dir.File("tempora.log");
  constexpr int kNodes = 8;
  constexpr int kLines = 200;
  testing::Workers workers;
  for (int node = 1; node <= kNodes; ++node) {
    // The node is captured by value because the loop variable changes before later workers are
    // started.
    workers.Start([&path, node] {
      JournalEntry entry = Entry(JournalEvent::Deposit, 1);
      entry.node = node;
      entry.caller = std::string(300, static_cast<char>('a' + node));  // long lines
      for (int i = 0; i < kLines; ++i) AppendJournal(path, entry);
      return true;
    });
  }
  workers.Release();
  ASSERT_EQ(workers.Join(), 0);

  std::map<int, int> perNode;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    JournalEntry expected = Entry(JournalEvent::Deposit, 1);
    // The date, the time and "node " with their blanks take 10 + 1 + 8 + 1 + 5 = 25 characters, so
    // index 25 is the node's digit. This holds for one-digit nodes only: kNodes must stay below
    // 10. A shorter line gives node 0 and fails the comparison below.
    const int node = line.size() > 25 ? line[25] - '0' : 0;
    expected.node = node;
    expected.caller = std::string(300, static_cast<char>('a' + node));
    ASSERT_EQ(line + "\n", FormatJournalLine(expected));
    ++perNode[node];
  }
  // Whole lines are not enough: a lost or doubled append shows up here, as each of the 8 nodes
  // must have exactly 200.
  ASSERT_EQ(perNode.size(), static_cast<std::size_t>(kNodes));
  for (const auto& [node, count] : perNode) EXPECT_EQ(count, kLines) << node;
}

}  // namespace
}  // namespace tempora
