/*
 * Table-driven checks of how the bank's settings are read from configuration text and how the
 * multitasker letter is settled. The parser turns the text into four 16-bit numbers and a letter,
 * or throws a Fault whose number and message are compared here. The letter is kept as typed, even
 * when empty; a separate step upper-cases it or replaces it from the probe values. Each table row
 * runs under its own trace, so a failure names its case.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/fault.h"

namespace tempora {
namespace {

TEST(BankSettings, ReadsFiveItemsOnLinesOrSeparatedByCommas) {
  struct Case {
    std::string name;
    std::string tail;
    BankSettings expected;
  };
  // A blank line never stands for a number, but after the fourth number it can stand for the
  // letter, if no text follows. So 300, 10, 60, 60 and one more line end gives '\0', while a blank
  // line and then W gives W.
  const Case cases[] = {
      {"one per line", "300\r\n10\r\n60\r\n45\r\nS\r\n", {300, 10, 60, 45, 'S'}},
      {"all on one line", "200,5,30,20,W\r\n", {200, 5, 30, 20, 'W'}},
      {"mixed, blanks around items", " 120 , 7\r\n 30,40 \r\n o \r\n", {120, 7, 30, 40, 'o'}},
      {"LF only and no final line end", "1\n2\n3\n4\nDesqview", {1, 2, 3, 4, 'D'}},
      {"blank lines between items are passed over",
       "1\r\n\r\n2\r\n3\r\n\r\n4\r\nS\r\n",
       {1, 2, 3, 4, 'S'}},
      {"empty letter item", "1,2,3,4,\r\n", {1, 2, 3, 4, '\0'}},
      // An empty fifth line is the empty letter item (S after the probes),
      // not a missing one.
      {"empty fifth line", "300\r\n10\r\n60\r\n60\r\n\r\n", {300, 10, 60, 60, '\0'}},
      {"fifth line of blanks, LF only", "300\n10\n60\n60\n  \n\n", {300, 10, 60, 60, '\0'}},
      {"blank lines before the letter are passed over",
       "1\r\n2\r\n3\r\n4\r\n\r\nW\r\n",
       {1, 2, 3, 4, 'W'}},
      {"lines after the fifth item are ignored",
       "1\r\n2\r\n3\r\n4\r\nS\r\nextra\r\n",
       {1, 2, 3, 4, 'S'}},
      {"fractions round half to even", "2.5,3.5,-1.5,0.4,S", {2, 4, -2, 0, 'S'}},
      {"16-bit edges", "32767,-32768,0,0,S", {32767, -32768, 0, 0, 'S'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseBankSettings(c.tail), c.expected);
  }
}

TEST(BankSettings, BadItemsEndWithTheirErrorNumber) {
  struct Case {
    std::string name;
    std::string tail;
    int errorNumber;
  };
  // Without that extra line end the same four numbers are a missing item, not an empty letter.
  const Case cases[] = {
      {"nothing", "", err::InputPastEnd},
      {"four items", "300\r\n10\r\n60\r\n60\r\n", err::InputPastEnd},
      {"three items and an empty line", "300\r\n10\r\n60\r\n\r\n", err::InputPastEnd},
      {"balance above 16 bits", "32768,10,60,60,S", err::Overflow},
      {"wager below 16 bits", "300,-32769,60,60,S", err::Overflow},
      {"exponent beyond 16 bits", "300,10,1E9,60,S", err::Overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ADD_FAILURE does not throw, so a case that parses without a fault is recorded and the loop
    // goes on.
    try {
      ParseBankSettings(c.tail);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.errorNumber(), c.errorNumber);
      EXPECT_EQ(fault.location(), 0);
    }
  }
}

TEST(BankSettings, AFaultNamesTheFileTheLineAndTheValue) {
  struct Case {
    std::string tail;
    int firstLine;
    std::string message;
  };
  const Case cases[] = {
      {"300\r\n\r\n40000\r\n60\r\n60\r\nS\r\n", 5,
       "node1.cfg line 7: maximum wager \"40000\": number out of range (-32768..32767)"},
      {"300,10,60,1E9,S\r\n", 7,
       "node1.cfg line 7: withdrawals per day \"1E9\": number out of range (-32768..32767)"},
      {"300\r\n10\r\n", 5, "node1.cfg: bank settings missing (2 of 5 after line 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ParseBankSettings(c.tail, {"node1.cfg", c.firstLine});
      ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(std::string(fault.what()), c.message);
    }
  }
}

TEST(BankSettings, ATypoIsTextThatIsNoPlainNumber) {
  for (const char* plain : {"300", "-5", "+5", "2.5", "0"}) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(SettingTypo(plain), "");
  }
  // "6O" ends in the letter O, not a zero.
  EXPECT_EQ(SettingTypo("ten"), "not a number");
  EXPECT_EQ(SettingTypo(""), "not a number");
  EXPECT_EQ(SettingTypo("6O"), "text after the number");
  EXPECT_EQ(SettingTypo("60 minutes"), "text after the number");
}

TEST(BankSettings, MultitaskerLetterIsUpperCasedOrProbed) {
  struct Case {
    std::string name;
    char letter;
    MultitaskerProbes probes;
    char expected;
  };
  const MultitaskerProbes plain{0, 7, 0};
  // D, W, O and S stand in either case; X or an empty letter leaves it to the probes. The rows
  // with several values set fix the order: {2, 7, 3} gives D and {0, 20, 3} gives O, though a 3 in
  // last place alone gives W.
  const Case cases[] = {
      {"d stands without probing", 'd', {0, 7, 5}, 'D'},
      {"w", 'w', plain, 'W'},
      {"O", 'O', plain, 'O'},
      {"S stands even under DESQview", 'S', {2, 7, 0}, 'S'},
      {"X on plain DOS", 'X', plain, 'S'},
      {"empty on plain DOS", '\0', plain, 'S'},
      {"X under DESQview", 'X', {2, 7, 3}, 'D'},
      {"X under OS/2", 'X', {0, 20, 3}, 'O'},
      {"X under Windows", 'x', {0, 7, 3}, 'W'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveMultitasker(c.letter, c.probes), c.expected);
  }
}

TEST(BankSettings, ThisSystemProbesAsPlainDos) {
  // '?' is none of the four letters, so the real probes must decide.
  EXPECT_EQ(ResolveMultitasker('?', ProbeMultitasker()), 'S');
}

}  // namespace
}  // namespace tempora
