// A caller on a UTF-8 terminal ("/UTF8"), through whole bank sessions: the
// menu picture as a UTF-8 terminal shows it, the texts after it byte for byte
// as a CP437 caller gets them, and the amount field counting characters.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bank_test_support.h"
#include "machine/pyte_support.h"

namespace tempora {
namespace {

using banktest::Account;
using banktest::Accounts;
using banktest::kRed;
using banktest::Prepare;
using banktest::Row;
using banktest::Visible;
using test::Session;

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The bytes one session sends to a caller typing `keys`.
std::string SentFor(const std::string& commandLine, const std::string& keys) {
  Session s(commandLine);
  Prepare(s);
  s.line.Type(keys);
  s.RunProgram();
  return s.Sent();
}

TEST(Utf8Session, TheMenuPictureComesInUnicodeAndShowsAsOnThePc) {
  Session s("door.cfg /UTF8");
  Prepare(s);
  s.line.Type("Q");
  s.RunProgram();
  const std::string& sent = s.Sent();

  // The clearing, then the top row of main.ans: its double frame as
  // box-drawing characters, the colours and the line end as in the file.
  const std::string top = ESC "[1;37;40m" ESC "[2J" ESC "[1;1H" ESC "[0;0;37;40m " ESC
                              "[0;1;36;44m╔" +
                          Repeat("═", 76) + "╗\r\n" ESC "[2;1H";
  EXPECT_EQ(Visible(sent.substr(0, top.size())), Visible(top));
  EXPECT_EQ(sent.find_first_of("\xc9\xcd\xbb\xdb\xdf"), std::string::npos)
      << "no CP437 byte of the picture left over";

  // A UTF-8 terminal shows the picture as the PC screen does: pyte's rows are
  // the console's cells read as CP437.
  if (!test::PyteAvailable())
    GTEST_SKIP() << "python3-pyte is not installed (scripts/install-deps.sh installs it)";
  const std::string file = (s.dir() / "caller.bytes").string();
  std::ofstream(file, std::ios::binary) << sent;
  int status = 0;
  const std::vector<std::string> pyte = test::PyteRows("--utf8 " + file, &status);
  ASSERT_EQ(status, 0) << "not well-formed UTF-8";
  ASSERT_EQ(pyte.size(), 2u * kScreenRows);
  for (int row = 1; row <= 23; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(pyte[2 * (row - 1)], test::RowText(s.console.Cells(), row));
  }
  EXPECT_NE(pyte[2].find("█▀▀▀▀ █▄ ▄█"), std::string::npos) << pyte[2];
}

TEST(Utf8Session, BbsdevDrpLine12ChoosesTheCharacterSet) {
  struct Case {
    const char* characterSet;
    const char* options;
    bool utf8;
  };
  const Case cases[] = {
      {"UTF-8", "", true}, {"utf8", "", true},    {" csUTF8 ", "", true},     {"IBM437", "", false},
      {"", "", false},     {"UTF-16", "", false}, {"IBM437", " /UTF8", true},
  };
  std::ifstream in(std::string(TEMPORA_SOURCE_DIR) + "/tests/dropfile/data/bbsdev.drp",
                   std::ios::binary);
  const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < sample.size();) {
    const std::size_t end = sample.find('\n', at);
    lines.push_back(sample.substr(at, end - at));
    at = end == std::string::npos ? sample.size() : end + 1;
  }
  ASSERT_GE(lines.size(), 12u);
  lines[10] = "";  // no logoff time: no limit
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line 12 \"") + c.characterSet + "\"" + c.options);
    Session s(std::string("door.cfg") + c.options);
    Prepare(s);
    s.WriteFile("door.cfg", test::ConfigText("BBSDEV.DRP"));
    lines[11] = c.characterSet;
    std::string drp;
    for (const std::string& line : lines) drp += line + "\n";
    s.WriteFile("BBSDEV.DRP", drp);
    s.line.Type("Q");
    s.RunProgram();
    const std::string corner = ESC "[0;1;36;44m" + std::string(c.utf8 ? "╔" : "\xc9");
    EXPECT_NE(s.Sent().find(corner), std::string::npos) << Visible(s.Sent().substr(0, 80));
  }
}

TEST(Utf8Session, TextsAfterThePictureAreTheBytesACp437CallerGets) {
  // A refusal, an accepted deposit and the balance screen: all ASCII, with
  // their colours and positions, the same for either caller.
  const std::string keys = "D46\r D10\r B Q";
  const std::string cp437 = SentFor("door.cfg", keys);
  const std::string utf8 = SentFor("door.cfg /UTF8", keys);
  const std::string prompt = Row(14);
  const std::size_t a = cp437.find(prompt);
  const std::size_t b = utf8.find(prompt);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(Visible(utf8.substr(b)), Visible(cp437.substr(a)));
  const std::string refusal =
      Row(20) + kRed + "Deposit amount is greater than Time-Remaining!" + Row(22) + ESC "[0m";
  EXPECT_NE(utf8.find(refusal, b), std::string::npos);
}

TEST(Utf8Session, TheAmountFieldCountsCharactersNotBytes) {
  struct Case {
    const char* name;
    std::string typed;     // into the three-character amount field
    std::string lastEcho;  // the field's text as last shown
    int deposited;
  };
  const Case cases[] = {
      // é is one character: the field is full after "1é2", and the "3" is
      // refused; the amount is the number at the start.
      {"a two-byte letter", "1é23", "1\u00e92", 1},
      {"an emoji is dropped", "😀5", "5", 5},
      {"a combining accent is dropped", "e\u03012", "e2", 0},
      {"invalid UTF-8 is dropped",
       "\xc3"
       "7\xff",
       "7", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s("door.cfg /UTF8");
    Prepare(s);
    s.line.Type("D" + c.typed + "\r Q");
    s.RunProgram();
    const std::string& sent = s.Sent();
    const std::string echo = ESC "[18;26f" ESC "[1;37;40m" + c.lastEcho + ESC "[0m";
    EXPECT_NE(sent.find(echo), std::string::npos) << Visible(sent.substr(sent.size() / 2));
    EXPECT_EQ(sent.find(ESC "[1;37;40m" + c.lastEcho + "3"), std::string::npos);
    const int balance = c.deposited;
    if (c.deposited > 0) {
      EXPECT_EQ(Accounts(s), std::vector<AccountRecord>{Account(
                                 "Ada Quill", balance, banktest::kToday, balance, -balance)});
    }
    EXPECT_TRUE(s.ErrorLog().empty());
  }
}

}  // namespace
}  // namespace tempora
