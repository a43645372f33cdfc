// EndSession: the goodbye texts byte for byte, the modes, the LOCAL end, the
// write-back by kind and its failures.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door/goodbye.h"
#include "door_session.h"

namespace tempora::test {
namespace {

// Ends door sessions in several ways and compares what is left: the bytes sent to the caller, the
// local screen, the drop file, the error log and the line. Remote tests write the files, start the
// door and empty the sent bytes, in that order, so that the bytes compared come from the end
// alone. Run gives true when the door has ended. The kind tests skip the start and set the record
// by hand or leave it as built. The unit here is 18 ticks of the PC timer, 65536 / 1193182 seconds
// each, about 0.989 seconds.
constexpr double kDelayUnit = 18 * 65536.0 / 1193182.0;

class SessionEndTest : public ::testing::Test {
 protected:
  void Start() {
    WriteRemoteFiles(s);
    Started(s);
    s.line.TakeSent();
    // Fixes the row the goodbye starts from, which the ANSI positions depend on. The move itself
    // sends nothing, so it may follow TakeSent.
    d().display.MoveTo(3, 1);
  }
  bool End(char mode) {
    return s.Run([mode](Door& door) { door.EndSession(mode); });
  }
  Door& d() { return s.door(); }
  Session s{"door.cfg"};
};

TEST(CentringPadTest, HalvesGoToTheEvenNeighbour) {
  struct Case {
    std::size_t width;
    // The pad is (80 - width) / 2 with a half rounded to even: 27 gives 26.5 and so 26, 25 gives
    // 27.5 and so 28. A width of 90 counts as 78, which leaves 1.
    int pad;
  };
  // "THANK YOU FOR USING " + a 7, 6 and 5 character name, then the cut at 78.
  for (const Case& c :
       {Case{27, 26}, Case{26, 27}, Case{25, 28}, Case{78, 1}, Case{90, 1}, Case{0, 40}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(CentringPad(c.width), c.pad);
  }
}

TEST_F(SessionEndTest, PlainCallerGetsTheGoodbyeBehindCentringBlanks) {
  struct Case {
    const char* doorName;
    int pad;
  };
  for (const Case& c : {Case{"Tempora", 26}, Case{"Tempo", 28}, Case{"Tempor", 27}}) {
    SCOPED_TRACE(c.doorName);
    Session fresh("door.cfg");
    WriteRemoteFiles(fresh);
    Started(fresh).record.doorName = c.doorName;
    fresh.line.TakeSent();
    fresh.door().display.MoveTo(3, fresh.door().display.CursorCol());
    EXPECT_TRUE(fresh.Run([](Door& door) { door.EndSession('Y'); }));
    // "PLEASE WAIT WHILE Quill BBS RELOADS." is 36 wide: 22 blanks.
    EXPECT_EQ(fresh.Sent(), "\r\n" + std::string(c.pad, ' ') + "Thank you for using " + c.doorName +
                                "\r\n" + "\r\n" + std::string(22, ' ') +
                                "Please wait while Quill BBS reloads. \r\n");
  }
}

TEST_F(SessionEndTest, AnsiCallerGetsTheGoodbyeCentredAndColoured) {
  Start();
  d().record.ansiActive = -1;
  EXPECT_TRUE(End('Y'));
  // Row 4 follows the row 3 set in Start, and two line ends lead on to row 6. Columns 26 and 22
  // are the pads for 27 and 36 characters, used as the column itself, so the text stands one
  // column left of the plain caller's. The closing blank goes to 22 + 36 = 58.
  EXPECT_EQ(s.Sent(), "\r\n" ESC "[4;26f" ESC "[1;33;40mThank you for using " ESC "[0m" ESC
                      "[1;31;40mTempora" ESC "[0m" ESC "[1;33;40m" ESC
                      "[0m"
                      "\r\n\r\n" ESC "[6;22f" ESC "[1;36;40mPlease wait while " ESC "[0m" ESC
                      "[1;35;40mQuill BBS" ESC "[0m" ESC "[1;36;40m reloads." ESC "[0m" ESC
                      "[6;58f" ESC "[1;37;40m " ESC
                      "[0m"
                      "\r\n");
}

TEST_F(SessionEndTest, ModesByLetter) {
  struct Case {
    char mode;
    bool goodbye;
  };
  for (const Case& c :
       {Case{'Y', true}, Case{'y', true}, Case{'N', false}, Case{'n', false}, Case{'x', false}}) {
    SCOPED_TRACE(std::string(1, c.mode));
    Session fresh("door.cfg");
    WriteRemoteFiles(fresh);
    Started(fresh);
    fresh.line.TakeSent();
    EXPECT_TRUE(fresh.Run([&](Door& door) { door.EndSession(c.mode); }));
    EXPECT_EQ(Contains(fresh.Sent(), "Thank you for using Tempora"), c.goodbye);
    if (!c.goodbye) {
      EXPECT_EQ(fresh.Sent(), "");
    }
    // Even with no minutes used the text differs, because the writer puts dashes into the date of
    // the last call.
    EXPECT_NE(fresh.ReadFile("DOOR.SYS"), DoorSysText()) << "written back either way";
    EXPECT_FALSE(fresh.line.IsOpen());
    EXPECT_EQ(fresh.line.CloseCount(), 1);
  }
}

TEST_F(SessionEndTest, DoorSysIsWrittenBackWithTheTimeLeft) {
  Start();
  s.clock.Advance(10 * 60);
  // The adjustment is subtracted from the time left, so a gift is negative: 45 - 10 - (-5) = 40.
  d().record.sysopTimeAdjust = -5;  // the sysop gave 5 minutes
  d().display.UpdateTime();
  d().display.RefreshStatus();
  EXPECT_TRUE(End('N'));
  std::vector<std::string> expected = DoorSysLines();
  expected[16] = "03-14-95";  // the date of the last call comes back with dashes
  expected[18] = "40";        // 45 - 10 + 5
  expected.resize(32);        // no main directory: 32 lines
  EXPECT_EQ(s.ReadFile("DOOR.SYS"), CrLfLines(expected));
  EXPECT_TRUE(s.ErrorLog().empty());
}

TEST_F(SessionEndTest, TheMinutesWrittenBackCountTimeSinceTheLastStatusRefresh) {
  // A caller who sat at the bank's menu for 12 minutes without a status
  // refresh is charged for them all the same.
  Start();
  d().display.UpdateTime();
  d().display.RefreshStatus();
  // The clock moves after the refresh, so the status line still stands at 45 and the end has to
  // work out the 33 itself.
  s.clock.Advance(12 * 60);
  EXPECT_TRUE(End('N'));
  std::vector<std::string> expected = DoorSysLines();
  expected[16] = "03-14-95";
  expected[18] = "33";  // 45 - 12
  expected.resize(32);
  EXPECT_EQ(s.ReadFile("DOOR.SYS"), CrLfLines(expected));
}

TEST(SessionEndLocalTest, LocalEndOnlySaysReturningYouToDos) {
  for (char mode : {'Y', 'N'}) {
    SCOPED_TRACE(std::string(1, mode));
    Session s("door.cfg LOCAL");
    s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
    s.WriteFile("DOOR.SYS", DoorSysText());
    Started(s);
    EXPECT_TRUE(s.Run([mode](Door& door) { door.EndSession(mode); }));
    EXPECT_TRUE(Contains(s.ScreenText(), "\nReturning you to DOS\n")) << s.ScreenText();
    EXPECT_FALSE(Contains(s.ScreenText(), "Thank you"));
    // A DOOR.SYS is present and named in the configuration, so a write-back at a local end would
    // show here.
    EXPECT_EQ(s.ReadFile("DOOR.SYS"), DoorSysText());
    EXPECT_EQ(s.Sent(), "");
  }
}

TEST(SessionEndKindTest, NoDropFileReadShowsErrorWritingSystemFile) {
  Session s("door.cfg");
  const double start = s.clock.Time();
  EXPECT_TRUE(s.Run([](Door& door) { door.EndSession('N'); }));
  EXPECT_EQ(s.ScreenText(20, 20), std::string(19, ' ') + "Error writing System File!!\n");
  EXPECT_TRUE(HasErrorBanner(s.console.Cells()));
  // The error is held on screen for 4 units, about 3.95 seconds of the session's clock.
  EXPECT_NEAR(s.clock.Time() - start, 4 * kDelayUnit, 0.01);
  EXPECT_TRUE(s.ErrorLog().empty());
}

TEST(SessionEndKindTest, ReadOnlyKindsWriteNothingAndShowNoError) {
  for (DropFileKind kind : {DropFileKind::GtuserBbs, DropFileKind::Door32Sys}) {
    Session s("door.cfg");
    EXPECT_TRUE(s.Run([kind](Door& door) {
      door.record.dropFileKind = kind;
      // Both kinds get the same path, so one check for GTUSER.BBS catches a write by either.
      door.record.dropFilePath = "GTUSER.BBS";
      door.EndSession('N');
    }));
    EXPECT_FALSE(Contains(s.ScreenText(), "Error writing"));
    EXPECT_FALSE(s.HasFile("GTUSER.BBS"));
  }
}

TEST_F(SessionEndTest, WriterFailureIsReportedAndTheLineReleased) {
  Start();
  // The directory does not exist, so the writer fails on opening; the real DOOR.SYS must then keep
  // its old text.
  d().record.dropFilePath = "no-such-dir/DOOR.SYS";
  EXPECT_TRUE(End('N'));
  const std::vector<std::string> log = s.ErrorLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("Archway: ERROR # ", 0), 0u);
  EXPECT_FALSE(s.line.IsOpen()) << "the error end releases the line too";
  EXPECT_EQ(s.ReadFile("DOOR.SYS"), DoorSysText());
}

}  // namespace
}  // namespace tempora::test
