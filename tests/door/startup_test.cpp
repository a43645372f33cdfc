// Start-up: the failure table, the LOCAL start, local against remote, the
// configuration lines and the drop file.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door_session.h"

namespace tempora::test {
namespace {

// Run returning true means the door ended during the call; false means the called function came
// back normally. The tests of failed starts rely on this.
TEST(StartupTest, NoConfigurationPathShowsTheBannerAndEndsWithoutLogOrLine) {
  Session s("");
  const double start = s.clock.Time();
  EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
  EXPECT_TRUE(Contains(s.ScreenText(20, 20), "No Configuration file has been specified!"));
  // find counts from 0, so index 19 is screen column 20.
  EXPECT_EQ(s.ScreenText(20, 20).find("No Configuration"), 19u) << "row 20, column 20";
  EXPECT_TRUE(HasErrorBanner(s.console.Cells()));
  // One unit is 18 ticks of the PC timer, each 65536 / 1193182 s or about 0.0549 s, so three units
  // are 54 ticks, about 2.97 s on the session's clock.
  EXPECT_NEAR(s.clock.Time() - start, 3 * 18 * 65536.0 / 1193182.0, 0.01) << "a 3-unit wait";
  EXPECT_TRUE(s.ErrorLog().empty());
  EXPECT_EQ(s.LineSelections(), 0);
}

TEST(StartupTest, ConfigurationFailuresGoToTheErrorReport) {
  struct Case {
    const char* name;
    std::optional<std::string> config;
    const char* logged;  // the start of the log line
  };
  const Case cases[] = {
      {"missing file", std::nullopt, "Archway: ERROR #  53  in Line 6  ON "},
      {"three lines", std::string("DOOR.SYS\r\nQuill BBS\r\nRowan\r\n"),
       "Archway: ERROR #  62  in Line 6  ON "},
      {"empty file", std::string(), "Archway: ERROR #  62  in Line 6  ON "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s("door.cfg");
    // nullopt leaves the file uncreated, while an empty string creates one of zero length; the two
    // cases expect different error numbers.
    if (c.config) s.WriteFile("door.cfg", *c.config);
    s.WriteFile("DOOR.SYS", DoorSysText());
    EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
    const std::vector<std::string> log = s.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // rest of the line holds the date and time and is left out.
    EXPECT_EQ(log[0].rfind(c.logged, 0), 0u) << log[0];
    EXPECT_EQ(s.ReadFile("DOOR.SYS"), DoorSysText()) << "the drop file is not touched";
    EXPECT_EQ(s.LineSelections(), 0);
  }
}

// A name outside the list is answered on the screen alone: the error log stays empty and the line
// is not selected, unlike a listed name whose file is missing, which is logged as error 53.
TEST(StartupTest, UnknownDropFileNameListsEveryDropFileIncludingDoor32AndBbsdev) {
  Session s("door.cfg");
  s.WriteFile("door.cfg", ConfigText("C:\\BBS\\CALLER.TXT"));
  const double start = s.clock.Time();
  EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
  const std::string screen = s.ScreenText();
  EXPECT_TRUE(
      Contains(screen,
               "\nConfiguration error!  You must specify the path to one of the following:\n"
               "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\n"
               "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS, DOOR32.SYS or BBSDEV.DRP\n"))
      << screen;
  // A lower bound only: the message has to stand for about three seconds before the door ends.
  EXPECT_GT(s.clock.Time() - start, 2.9);
  EXPECT_TRUE(s.ErrorLog().empty());
  EXPECT_EQ(s.LineSelections(), 0);
}

TEST(StartupTest, MissingDropFileShowsItsNoticeThenLogsError53AtTheReadersLocation) {
  Session s("door.cfg");
  s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
  EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
  const std::vector<std::string> log = s.ErrorLog();
  ASSERT_EQ(log.size(), 1u);
  // The text stops before the last digit of the seconds, so the entry may fall anywhere from
  // 12:00:00 to 12:00:09, which leaves room for the time the notice stands.
  EXPECT_EQ(log[0].rfind("Archway: ERROR #  53  in Line 30  ON 12-22-2026 AT 12:00:0", 0), 0u)
      << log[0];
  // The failed start must not leave a newly created drop file behind.
  EXPECT_FALSE(s.HasFile("DOOR.SYS"));
  EXPECT_EQ(s.LineSelections(), 0);
  EXPECT_TRUE(Contains(s.ScreenText(), "File not found")) << s.ScreenText();
}

// The key arrives one second into the run. The error is still logged after it: the key shortens
// the wait but does not cancel the report.
TEST(StartupTest, MissingDropFileNoticeIsCutShortByALocalKey) {
  Session s("door.cfg");
  s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
  s.keyboard.PressAfter(1, " ");
  EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
  ASSERT_EQ(s.ErrorLog().size(), 1u);
  // The clock counts seconds from midnight and the session starts at noon, so subtracting 12 *
  // 3600 gives the time the run took.
  EXPECT_LT(s.clock.Time() - 12 * 3600, 4.0);
}

TEST(StartupTest, MissingDropFileNoticeStandsAtRow19Column20InLightRed) {
  Session s("door.cfg");
  s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
  // Must exist before Run, because it collects screens while the door is running; the test looks
  // for the notice there and not on the final screen.
  ScreenSnapshots view(s.console);
  EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
  const Screen* notice = view.FirstWith("Error reading System File!!");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text_dump(19, 19), std::string(19, ' ') + "Error reading System File!!\n");
  EXPECT_EQ(notice->at(19, 20).attr, 0x0C);
  // The dump drops trailing blanks, so 18 empty rows come out as 18 bare line ends.
  EXPECT_EQ(notice->text_dump(1, 18), std::string(18, '\n')) << "the screen was cleared";
}

// The normal remote start, followed from the configuration through the drop file to the open line.
// The option /5 ends up as the IRQ number, and the line is selected and opened exactly once.
TEST(StartupTest, RemoteSessionOpensTheLineAndReadsTheConfiguration) {
  Session s("door.cfg /5");
  s.WriteFile("door.cfg", ConfigText("  door.sys  ", "  Quill BBS  "));
  s.WriteFile("door.sys", DoorSysText());
  Door& d = Started(s);
  EXPECT_EQ(d.record.dropFilePath, "door.sys") << "trimmed, case kept";
  EXPECT_EQ(d.record.bbsName, "Quill BBS");
  EXPECT_EQ(d.record.sysopName, "Rowan Vale");
  EXPECT_EQ(d.record.dropFileKind, DropFileKind::DoorSys);
  EXPECT_EQ(d.record.userName, "Ada Quill");
  EXPECT_EQ(d.record.firstName, "Ada") << "taken from the user name";
  EXPECT_EQ(d.record.localMode, 0);
  // Minutes since midnight: the session's noon start gives 720.
  EXPECT_EQ(d.record.doorStartMinute, 12 * 60);
  EXPECT_EQ(d.record.minutesLeft, 45) << "the status line computed it";
  EXPECT_EQ(d.framework.irqNumber, 5);
  EXPECT_EQ(d.framework.useFossil, 0);
  EXPECT_EQ(d.framework.carrierTrapArmed, 1);
  // What follows the configuration's leading lines is kept as raw text, CR LF included.
  EXPECT_EQ(d.configTail, "300\r\n10\r\n60\r\n60\r\nS\r\n");
  EXPECT_TRUE(d.configFileRead);
  EXPECT_EQ(s.LineSelections(), 1);
  EXPECT_TRUE(s.line.IsOpen());
  EXPECT_EQ(s.line.OpenCount(), 1);
  EXPECT_TRUE(Contains(s.ScreenText(24, 24), "Ada Quill")) << "status line drawn";
}

TEST(StartupTest, DropFileSpeedLocalStillMakesARemoteSession) {
  // Port 0 and a LOCAL speed are how BBSes describe a caller on standard
  // input/output: only the command line makes a session local.
  Session s("door.cfg");
  // DoorSysWith counts lines from 1 and the vector from 0, so this sets the first line and the
  // next statement the second.
  std::vector<std::string> lines = DoorSysWith(1, "COM0:");
  lines[1] = "LOCAL";
  WriteRemoteFiles(s, lines);
  Door& d = Started(s);
  EXPECT_EQ(d.record.connectSpeed, "LOCAL");
  EXPECT_EQ(d.record.localMode, 0);
  EXPECT_TRUE(s.line.IsOpen());
}

// The word LOCAL is accepted in any case, and its place decides about the configuration: after the
// file name the file is still read, in front of it or alone it is not. The record comes out the
// same either way.
TEST(StartupTest, LocalStartFillsTheRecordItselfAndOpensNoLine) {
  struct Case {
    const char* commandLine;
    bool configRead;
  };
  const Case cases[] = {
      {"LOCAL", false},
      {"local", false},
      {"LOCAL door.cfg", false},
      {"door.cfg LOCAL", true},
      {"door.cfg Local /FD", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    Session s(c.commandLine);
    // 09:07:30 must give the text "09:07" and minute 9 * 60 + 7 = 547; the seconds are dropped.
    s.clock.SetTime(9, 7, 30);
    // The drop file named here does not exist. A start that tried to read it would fail, so
    // reaching Started's end shows that a local session leaves it alone.
    s.WriteFile("door.cfg",
                ConfigText("NO-SUCH.SYS", "Quill BBS", "100\r\n5\r\n10\r\n10\r\nW\r\n"));
    Door& d = Started(s);
    EXPECT_EQ(d.framework.startedLocal, 1);
    EXPECT_EQ(d.record.localMode, 1);
    EXPECT_EQ(d.record.userName, "SysOp");
    EXPECT_EQ(d.record.firstName, "SysOp");
    EXPECT_EQ(d.record.minutesLeftAtEntry, 999);
    EXPECT_EQ(d.record.timesOn, 1);
    EXPECT_EQ(d.record.bbsName, "Local") << "configuration lines are skipped";
    EXPECT_EQ(d.record.comPort, 1);
    EXPECT_EQ(d.record.isSysop, 1);
    EXPECT_EQ(d.record.nodeNumber, 1);
    EXPECT_EQ(d.record.localDisplay, -1);
    EXPECT_EQ(d.record.logonTimeText, "09:07");
    EXPECT_EQ(d.record.logonMinute, 9 * 60 + 7);
    EXPECT_EQ(d.record.lastCallDate, "122226");
    EXPECT_EQ(d.record.connectSpeed, "LOCAL");
    EXPECT_EQ(d.record.lockedSpeed, "LOCAL");
    EXPECT_EQ(d.record.ansiActive, -1);
    EXPECT_EQ(d.record.ansiAvailable, -1);
    EXPECT_EQ(d.record.dropFileKind, DropFileKind::None);
    EXPECT_EQ(d.configFileRead, c.configRead);
    // Although the BBS name in the file is ignored, its tail is still kept whenever the file was
    // read.
    EXPECT_EQ(d.configTail, c.configRead ? "100\r\n5\r\n10\r\n10\r\nW\r\n" : "");
    EXPECT_EQ(s.LineSelections(), 0);
    EXPECT_EQ(s.line.OpenCount(), 0);
  }
}

// LOCAL has to be a word of its own. The file does not exist, so error 53 from the configuration
// reader proves that the remote way was taken.
TEST(StartupTest, LocalInsideAPathDoesNotMakeALocalSession) {
  Session s("/srv/local/door.cfg");
  EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
  EXPECT_EQ(s.door().framework.startedLocal, 0);
  ASSERT_EQ(s.ErrorLog().size(), 1u) << "remote: the configuration file is required";
  EXPECT_EQ(s.ErrorLog()[0].rfind("Archway: ERROR #  53  in Line 6 ", 0), 0u);
}

TEST(StartupTest, EnvironmentTokensInLineOneNameTheDropFile) {
  Session s("door.cfg");
  s.environment = {{"PCBDRIVE", "nodes"}, {"PCBDIR", "/two/"}, {"PCBNODE", "2"}};
  // Expands piece by piece: "nodes" + "/two/" + "n" + "2" + "" + "door.sys" gives
  // nodes/two/n2door.sys. Token names match in any case, and WCNODEID, which is not set, becomes
  // nothing.
  s.WriteFile("door.cfg", ConfigText("%PCBDRIVE%%PCBDIR%n%pcbnode%%WCNODEID%door.sys"));
  std::filesystem::create_directories(s.dir() / "nodes" / "two");
  s.WriteFile("nodes/two/n2door.sys", DoorSysText());
  Door& d = Started(s);
  EXPECT_EQ(d.record.dropFilePath, "nodes/two/n2door.sys");
  EXPECT_EQ(d.record.dropFileKind, DropFileKind::DoorSys);
}

// The same refused open as in the next test, but with /FD it ends in a message and the goodbye,
// with nothing logged.
TEST(StartupTest, FossilDriverThatDoesNotAnswerEndsWithTheGoodbye) {
  Session s("door.cfg /FD");
  WriteRemoteFiles(s);
  s.line.SetOpenAnswer(0);
  EXPECT_TRUE(s.Run([](Door& d) {
    // Set before DoorStartup, since this start ends inside that call and the test gets no later
    // chance.
    d.record.doorName = "Tempora";
    d.DoorStartup();
  }));
  EXPECT_TRUE(Contains(s.ScreenText(10, 10), "Fossil driver not initialized!"));
  EXPECT_EQ(s.Sent(), "") << "the line never opened";
  EXPECT_TRUE(s.ErrorLog().empty());
  // EndSession "Y" still wrote the drop file back.
  const std::string written = *s.ReadFile("DOOR.SYS");
  EXPECT_EQ(Count(written, "\r\n"), 32);
}

// Without /FD a refused open is logged as error 68, and this way out leaves the drop file byte for
// byte as it was, whereas the fossil failure writes it back.
TEST(StartupTest, LineThatCannotBeOpenedIsReported) {
  Session s("door.cfg");
  WriteRemoteFiles(s);
  s.line.SetOpenAnswer(0);
  EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
  ASSERT_EQ(s.ErrorLog().size(), 1u);
  EXPECT_EQ(s.ErrorLog()[0].rfind("Archway: ERROR #  68  in Line 10 ", 0), 0u) << s.ErrorLog()[0];
  EXPECT_EQ(s.ReadFile("DOOR.SYS"), DoorSysText());
}

}  // namespace
}  // namespace tempora::test
