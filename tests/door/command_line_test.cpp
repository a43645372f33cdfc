// The command line and the framework's lines of the configuration file.
#include "door/command_line.h"

#include <gtest/gtest.h>

#include <map>

#include "door/configuration.h"
#include "machine/fault.h"

namespace tempora {
namespace {

// Stands in for the environment. The returned function owns the map, moved into its capture, so it
// stays valid after this call returns. An absent name gives an empty string, the same as a
// variable set to nothing.
std::function<std::string(std::string_view)> Env(
    std::map<std::string, std::string, std::less<>> values) {
  return [values = std::move(values)](std::string_view name) {
    auto it = values.find(name);
    return it != values.end() ? it->second : std::string();
  };
}

// The path is the first word as typed, and the options are looked for over the whole line, so one
// word can count twice: "LOCAL" alone is both the path and the local switch, and "DOOR.CFG/5"
// gives 5 while the path keeps its "/5". LOCAL must be a word of its own, so a directory such as
// LOCALBBS does not set it.
TEST(DoorOptionsTest, Table) {
  struct Case {
    const char* commandLine;
    DoorOptions expected;
  };
  // Rows with four values leave the last field, the UTF-8 switch, at its default. %IRQ% is looked
  // up as 7 in every row, in either case and after "/" or "*"; a bare "*" leaves the number 0.
  const Case cases[] = {
      {"DOOR.CFG", {"DOOR.CFG", false, 0, false}},
      {"  door.cfg  ", {"door.cfg", false, 0, false}},
      {"DOOR.CFG /5", {"DOOR.CFG", false, 5, false}},
      {"DOOR.CFG /10", {"DOOR.CFG", false, 10, false}},
      {"DOOR.CFG /FD", {"DOOR.CFG", false, 0, true}},
      {"door.cfg /fd", {"door.cfg", false, 0, true}},
      {"DOOR.CFG /%IRQ%", {"DOOR.CFG", false, 7, false}},
      {"DOOR.CFG *%irq%", {"DOOR.CFG", false, 7, false}},
      {"DOOR.CFG/5", {"DOOR.CFG/5", false, 5, false}},
      {"DOOR.CFG *", {"DOOR.CFG", false, 0, false}},
      {"door.cfg LOCAL", {"door.cfg", true, 0, false}},
      {"door.cfg local /3", {"door.cfg", true, 3, false}},
      {"LOCAL", {"LOCAL", true, 0, false}},
      {"C:\\LOCALBBS\\DOOR.CFG", {"C:\\LOCALBBS\\DOOR.CFG", false, 0, false}},
      {"/usr/local/door.cfg", {"/usr/local/door.cfg", false, 0, false}},
      {"", {"", false, 0, false}},
      {"door.cfg /3 /utf8", {"door.cfg", false, 3, false, true}},
      {"door.cfg /UTF8", {"door.cfg", false, 0, false, true}},
      {"door.cfg /UTF8X", {"door.cfg", false, 0, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(ParseDoorOptions(c.commandLine, Env({{"IRQ", "7"}})), c.expected);
  }
}

// An empty result means the line is accepted. Otherwise the result is the offending word in the
// caller's own spelling, the reason, and the list of options.
TEST(UnknownOptionRefusalTest, EveryKnownSpellingPassesAndTheFirstOtherWordIsNamed) {
  const char* accepted[] = {
      "",
      "door.cfg",
      "/TIEM=NONE",  // the first word is the configuration path, whatever it is
      "door.cfg LOCAL /fd /5 * %irq% /%IRQ% *%IRQ% /utf8",
      "door.cfg /SOCKET=0 /device=/dev/ttyS0 /CONSOLE=/dev/pts/3 /TIME=exec:./x /NWORK=nwork",
      "  door.cfg   local  ",
      "LOCAL /NWORK=nwork /pace=2400",
      "door.cfg /key=alias /KEY=Name",
  };
  for (const char* line : accepted) {
    SCOPED_TRACE(line);
    EXPECT_EQ(UnknownOptionRefusal(line), "");
  }
  // Starts with a blank because it is appended directly to each expected reason below; the
  // comparison is of the whole text, so a new option changes this string too.
  const std::string list =
      " (options: LOCAL /FD /n * %IRQ% /UTF8 /SOCKET=n /DEVICE=path /CONSOLE=tty /TIME=route "
      "/NWORK=dir /PACE=bps /KEY=NAME|ALIAS)";
  struct Case {
    const char* commandLine;
    std::string refusal;
  };
  // A known keyword without its "=value" gets its own message (/nwork), whereas a wrong separator,
  // a missing slash or trailing characters make the word unknown. With two bad words only the
  // first is reported.
  const Case refused[] = {
      {"door.cfg /TIME:NONE", "/TIME:NONE: not an option of the door"},
      {"door.cfg TIME=NONE", "TIME=NONE: not an option of the door"},
      {"door.cfg /Tiem=NONE", "/Tiem=NONE: not an option of the door"},
      {"door.cfg /UTF-8", "/UTF-8: not an option of the door"},
      {"door.cfg /UTF8X", "/UTF8X: not an option of the door"},
      {"door.cfg /nwork", "/nwork: needs a value, as in /NWORK=dir"},
      {"door.cfg /FOO /BAR", "/FOO: not an option of the door"},
      {"door.cfg /5x", "/5x: not an option of the door"},
      {"door.cfg LOCAL local2", "local2: not an option of the door"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(UnknownOptionRefusal(c.commandLine), c.refusal + list);
  }
}

// The number taken from the environment is range-checked: 99999 does not fit 16 bits, so parsing
// throws instead of wrapping round to another interrupt line.
TEST(DoorOptionsTest, InterruptLineBeyond16BitsIsAnOverflow) {
  try {
    ParseDoorOptions("door.cfg /%IRQ%", Env({{"IRQ", "99999"}}));
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.errorNumber(), err::Overflow);
    EXPECT_EQ(f.location(), 3);
  }
}

// The keyword matches in any case, but the value comes back as typed, which matters for device
// paths. No match gives nullopt, not an empty string.
TEST(OptionValueTest, FindsKeywordWordsInAnyCase) {
  const std::string line = "door.cfg /socket=5 /DEVICE=/dev/ttyS1 /Console=/dev/pts/3";
  EXPECT_EQ(OptionValue(line, "/SOCKET="), "5");
  EXPECT_EQ(OptionValue(line, "/DEVICE="), "/dev/ttyS1");
  EXPECT_EQ(OptionValue(line, "/CONSOLE="), "/dev/pts/3");
  EXPECT_EQ(OptionValue(line, "/FD"), std::nullopt);
  EXPECT_EQ(OptionValue("x/SOCKET=5", "/SOCKET="), std::nullopt) << "only at the start of a word";
}

// The program's own name in argv[0] is left out, so a count of 1 gives an empty line.
TEST(JoinArgumentsTest, SingleBlanks) {
  const char* argv[] = {"tempora", "door.cfg", "LOCAL", "/5"};
  EXPECT_EQ(JoinArguments(4, argv), "door.cfg LOCAL /5");
  EXPECT_EQ(JoinArguments(1, argv), "");
}

// Each known token is replaced once, in a fixed order and in any case, so a second %PCBNODE% on
// the line stays. A name that is no known token stays as text (%UNSET%), but a known one whose
// variable is unset vanishes.
TEST(ConfigurationTest, TokensAreReplacedInOrderAtTheirFirstOccurrence) {
  struct Case {
    const char* line;
    const char* expected;
  };
  const auto env =
      Env({{"PCBDRIVE", "C:"}, {"PCBDIR", "\\PCB"}, {"PCBNODE", "3"}, {"WCNODEID", "%PCBNODE%"}});
  const Case cases[] = {
      {"%PCBDRIVE%%PCBDIR%\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS"},
      {"%PCBNODE%%PCBNODE%", "3%PCBNODE%"},
      // %WCNODEID% is replaced last, so a token in its value stays.
      {"N%WCNODEID%", "N%PCBNODE%"},
      {"%pcbdir%/x", "\\PCB/x"},
      {"%UNSET%", "%UNSET%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SubstituteTokens(c.line, env), c.expected);
  }
  EXPECT_EQ(SubstituteTokens("%PCBDIR%door.sys", Env({})), "door.sys") << "unset is empty";
}

// The four framework lines lose their outer blanks and may end in LF or CRLF. What follows is
// handed on byte for byte, line ends included, for the application to read.
TEST(ConfigurationTest, FrameworkLinesAndTheApplicationsTail) {
  const ConfigurationLines config =
      ParseConfiguration("  Door.Sys \r\n Quill BBS \nRowan\r\nVale\r\n300,10\r\n60\n", Env({}), 6);
  EXPECT_EQ(config.dropFilePath, "Door.Sys");
  EXPECT_EQ(config.bbsName, "Quill BBS");
  EXPECT_EQ(config.sysopFirstName, "Rowan");
  EXPECT_EQ(config.sysopLastName, "Vale");
  EXPECT_EQ(config.tail, "300,10\r\n60\n");
}

TEST(ConfigurationTest, GtuserReadsPortAndNodeWhenPresent) {
  struct Case {
    const char* text;
    std::int16_t port, node;
    const char* tail;
  };
  const Case cases[] = {
      {"C:\\GT\\GTUSER.BBS\r\nB\r\nS\r\nV\r\n", 0, 0, ""},
      {"gtuser.bbs\r\nB\r\nS\r\nV\r\n2\r\n", 2, 0, ""},
      {"GTUSER.BBS\r\nB\r\nS\r\nV\r\n0\r\n4\r\n300\r\n", 0, 4, "300\r\n"},
      {"DOOR.SYS\r\nB\r\nS\r\nV\r\n2\r\n4\r\n", 0, 0, "2\r\n4\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ConfigurationLines config = ParseConfiguration(c.text, Env({}), 6);
    EXPECT_EQ(config.gtuserPort, c.port);
    EXPECT_EQ(config.gtuserNode, c.node);
    EXPECT_EQ(config.tail, c.tail);
  }
}

TEST(ConfigurationTest, TheTailsFirstLineAndFaultsNamingFileLineAndValue) {
  // The tail's line number counts from the top of the file: 5 after the four framework lines, 7
  // when GTUSER's port and node come before it.
  EXPECT_EQ(ParseConfiguration("DOOR.SYS\r\nB\r\nS\r\nV\r\n300\r\n", Env({}), 6).tailFirstLine, 5);
  EXPECT_EQ(ParseConfiguration("GTUSER.BBS\r\nB\r\nS\r\nV\r\n1\r\n2\r\n300\r\n", Env({}), 6)
                .tailFirstLine,
            7);
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"GTUSER.BBS\r\nB\r\nS\r\nV\r\n1\r\n40000\r\n",
       "node.cfg line 6: \"40000\": number out of range (-32768..32767)"},
      {"DOOR.SYS\r\nB\r\n", "node.cfg: too short (2 lines, at least 4 needed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseConfiguration(c.text, Env({}), 6, "node.cfg");
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(std::string(f.what()), c.message);
      // The location is the 6 passed to ParseConfiguration, not the faulty line's number; the
      // short file, with only two lines, reports 6 as well.
      EXPECT_EQ(f.location(), 6);
    }
  }
}

TEST(ConfigurationTest, ShortFileIsInputPastEnd) {
  // No lines, three complete lines, and three with the last unterminated: all fall short of the
  // four needed.
  for (const char* text : {"", "DOOR.SYS\r\nB\r\nS\r\n", "DOOR.SYS\r\nB\r\nS"}) {
    SCOPED_TRACE(text);
    try {
      ParseConfiguration(text, Env({}), 6);
      FAIL() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), err::InputPastEnd);
      EXPECT_EQ(f.location(), 6);
    }
  }
  EXPECT_NO_THROW(ParseConfiguration("DOOR.SYS\r\nB\r\nS\r\nV", Env({}), 6))
      << "a last line without its end counts";
}

}  // namespace
}  // namespace tempora
