// The menu's top-ten screen in whole sessions: a DOOR.SYS caller types "T"
// over an account file with ties, a long name, a name with a control byte,
// a deleted record and more accounts than places; the caller gets the ten
// largest balances and the caller's own place, in both layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/top_ten.h"
#include "bank_test_support.h"
#include "machine/console.h"

namespace tempora::banktest {
namespace {

using test::Session;

AccountRecord Deleted() {
  return AccountRecord{std::string(40, '\0'), 0, std::string(10, '\0'), 0, 0};
}

// Ada Quill, the caller, shares the second place with Dee; Bob Ray and Jo
// share the eighth; Max, the eleventh, is left out; Lu has nothing banked.
std::vector<AccountRecord> Accounts(int adasBalance) {
  return {
      Account("Bob Ray", 45, kToday, 0, 0),
      Account("Ada Quill", adasBalance, kToday, 0, 0),
      Deleted(),
      Account("Carla Long-Name Who Types Everything Out", 300, kToday, 0, 0),
      Account("Dee", 120, kToday, 0, 0),
      Account("Finn", 90, kToday, 0, 0),
      Account("Gus", 80, kToday, 0, 0),
      Account("Hal\x07", 70, kToday, 0, 0),
      Account("Ivy", 60, kToday, 0, 0),
      Account("Jo", 45, kToday, 0, 0),
      Account("Kim", 10, kToday, 0, 0),
      Account("Max", 5, kToday, 0, 0),
      Account("Lu", 0, kToday, 0, 0),
  };
}

// Everything the caller received, on a terminal of the caller's own.
std::string CallerScreen(const std::string& sent, int first, int last) {
  Console caller;
  caller.Write(sent);
  return caller.Cells().text_dump(first, last);
}

TEST(TopTenSession, AnsiTwoColumnsOfFiveAndTheCallersPlace) {
  Session s;
  Prepare(s);
  SeedAccounts(s, Accounts(120));
  s.line.Type("T");
  s.RunProgram();
  const std::string& sent = s.Sent();
  const std::size_t echo = sent.find(ESC "[1;37;40mT" ESC "[0m");
  ASSERT_NE(echo, std::string::npos) << Visible(sent);
  const std::vector<std::string> texts = {
      Row(16) + kWhite + "The ten largest balances in the bank:",
      ESC "[17;1H" + kCyan + " 1. Carla Long-Name Who T   300 min",
      // The caller's own row in the caller's colour.
      ESC "[18;1H" + kYellow + " 2. Ada Quill               120 min",
      ESC "[19;1H" + kCyan + " 2. Dee                     120 min",
      ESC "[20;1H" + kCyan + " 4. Finn                     90 min",
      ESC "[21;1H" + kCyan + " 5. Gus                      80 min",
      ESC "[17;41H" + kCyan + " 6. Hal?                     70 min",
      ESC "[18;41H" + kCyan + " 7. Ivy                      60 min",
      ESC "[19;41H" + kCyan + " 8. Bob Ray                  45 min",
      ESC "[20;41H" + kCyan + " 8. Jo                       45 min",
      ESC "[21;41H" + kCyan + "10. Kim                      10 min",
      Row(22) + kMagenta + "You stand in place 2 of 11 with 120 minutes banked.",
  };
  // Every text as the bank's PutText sends it: at the tracked cursor (after
  // the echo of the key, then at the end of the row), in black on black, so
  // only the text's own sequences show.
  std::string expected;
  for (const std::string& text : texts) {
    expected += (expected.empty() ? ESC "[14;34f" : ESC "[14;80f") + std::string(ESC "[0;30;40m") +
                text + ESC "[0m";
  }
  const std::size_t from = echo + std::string(ESC "[1;37;40mT" ESC "[0m").size();
  EXPECT_EQ(Visible(sent.substr(from, expected.size())), Visible(expected));
  ExpectInOrder(sent, {Row(23) + kRed + std::string(kPause)}, from + expected.size());
  EXPECT_EQ(CallerScreen(sent, 16, 22),
            "The ten largest balances in the bank:\n"
            " 1. Carla Long-Name Who T   300 min      6. Hal?                     70 min\n"
            " 2. Ada Quill               120 min      7. Ivy                      60 min\n"
            " 2. Dee                     120 min      8. Bob Ray                  45 min\n"
            " 4. Finn                     90 min      8. Jo                       45 min\n"
            " 5. Gus                      80 min     10. Kim                      10 min\n"
            "You stand in place 2 of 11 with 120 minutes banked.\n");
  // Read only: the file keeps every byte.
  EXPECT_EQ(banktest::Accounts(s), Accounts(120));
}

TEST(TopTenSession, PlainOneLineEachThenThePlace) {
  Session s;
  Prepare(s, {.graphics = "NG"});
  SeedAccounts(s, Accounts(120));
  s.line.Type("T");
  s.RunProgram();
  const std::string& sent = s.Sent();
  const std::string option = "Time-Rem: 45-----Enter Option:  T";
  const std::size_t at = sent.find(option);
  ASSERT_NE(at, std::string::npos) << Visible(sent);
  const std::string expected =
      "The ten largest balances in the bank:\r\n"
      " 1. Carla Long-Name Who T   300 min\r\n"
      " 2. Ada Quill               120 min\r\n"
      " 2. Dee                     120 min\r\n"
      " 4. Finn                     90 min\r\n"
      " 5. Gus                      80 min\r\n"
      " 6. Hal?                     70 min\r\n"
      " 7. Ivy                      60 min\r\n"
      " 8. Bob Ray                  45 min\r\n"
      " 8. Jo                       45 min\r\n"
      // The field left the tracked row at 14, so the last line ends pass
      // row 23 and each is sent twice, as on every screen of a plain caller.
      "\r\n"
      "10. Kim                      10 min\r\n"
      "\r\n"
      "You stand in place 2 of 11 with 120 minutes banked.\r\n"
      "\r\n";
  EXPECT_EQ(Visible(sent.substr(at + option.size(), expected.size())), Visible(expected));
}

TEST(TopTenSession, TheCallersPlaceBelowTheTenOrNone) {
  const struct {
    const char* name;
    int balance;
    std::string place;
  } cases[] = {
      // Tied with Max for the tenth place, and first of the two by name.
      {"tenth, tied with Max", 5, "You stand in place 10 of 11 with 5 minutes banked."},
      {"eleventh, below the ten", 3, "You stand in place 11 of 11 with 3 minutes banked."},
      {"first alone", 500, "You stand in place 1 of 11 with 500 minutes banked."},
      {"nothing banked", 0, "You have no minutes banked yet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Prepare(s);
    SeedAccounts(s, Accounts(c.balance));
    s.line.Type("t");
    s.RunProgram();
    EXPECT_NE(s.Sent().find(Row(22) + kMagenta + c.place), std::string::npos) << Visible(s.Sent());
  }
}

TEST(TopTenSession, AnEmptyBankSaysSo) {
  Session s;
  Prepare(s);
  s.line.Type("T");
  s.RunProgram();
  ExpectInOrder(s.Sent(), {Row(16) + kWhite + "The ten largest balances in the bank:",
                           ESC "[17;1H" + kCyan + "No minutes are banked yet.",
                           Row(22) + kMagenta + "You have no minutes banked yet."});
}

TEST(TopTen, PlacesAreSharedByEqualBalancesAndNamesShownAsTheBulletinShowsThem) {
  const std::vector<AccountRecord> records = Accounts(120);
  const std::vector<RankedBalance> top = TopBalances(records);
  ASSERT_EQ(top.size(), 10u);
  std::vector<int> places;
  for (const RankedBalance& r : top) places.push_back(r.place);
  EXPECT_EQ(places, (std::vector<int>{1, 2, 2, 4, 5, 6, 7, 8, 8, 10}));
  EXPECT_EQ(top[0].name, "Carla Long-Name Who T");
  EXPECT_EQ(top[0].recordNumber, 4);
  EXPECT_EQ(top[5].name, "Hal?");
  EXPECT_EQ(PlaceOf(records, 120), 2);
  EXPECT_EQ(PlaceOf(records, 5), 11);
  EXPECT_EQ(PlaceOf(records, 0), 0);
  EXPECT_TRUE(TopBalances({}).empty());
}

}  // namespace
}  // namespace tempora::banktest
