/*
 * Checks how a display reports an error and ends the session: ReportError shows a notice on the
 * local console, pauses, appends a line to ARCHWY.ERR and throws SessionEnd. The fixture gives the
 * log a directory of its own and sets the manual clock, which makes the logged times predictable.
 * Report catches the exception so that a test can go on to examine the log, the screen and the
 * line. The clock keeps running through the pauses, so a later report in the same test starts
 * where the earlier one stopped.
 */
#include "display/error_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "display/display_rig.h"
#include "harness/scripted_keyboard.h"
#include "machine/fault.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

// Runs each test in a directory of its own, as the log goes to the current one.
class ReportErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes running side by side out of
    // each other's log.
    dir_ = fs::temp_directory_path() /
           ("tempora-display-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // The current directory belongs to the whole process, so it is saved before the change and put
    // back for the tests that follow.
    old_ = fs::current_path();
    fs::current_path(dir_);
    rig_.clock.SetDate(1994, 12, 21);
    // The notice's pause of about 2 seconds comes before the log line, so
    // the line is written at 10:22:33.
    rig_.clock.SetTime(10 * 3600 + 22 * 60 + 31.5);
  }
  void TearDown() override {
    // Leave the directory before deleting it, or the process would be left with a current
    // directory that no longer exists.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  // Reports the error and hands back how the session ended.
  SessionEnd Report(int errorNumber, int location) {
    try {
      rig_.display.ReportError(errorNumber, location);
    } catch (const SessionEnd& end) {
      return end;
    }
    ADD_FAILURE() << "ReportError returned";
    // Exit code -1 differs from the 0 a normal report gives, so a caller that checks the code
    // fails as well.
    return SessionEnd{-1};
  }

  std::string Log() const {
    // Binary mode keeps the CR LF pairs as written, so the comparison covers the line ends too. If
    // the log does not exist, the result is an empty string.
    std::ifstream in(dir_ / "ARCHWY.ERR", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  DisplayRig rig_;
  fs::path dir_, old_;
};

TEST_F(ReportErrorTest, AppendsOneLinePerErrorInTheGivenForm) {
  EXPECT_EQ(Report(53, 30).exitCode, 0);
  rig_.clock.SetTime(10 * 3600 + 22 * 60 + 38.5);
  // This report starts at 38.5 seconds and logs at 40.5, shown as :40. The next one starts there
  // without a new SetTime and logs at 42.5, shown as :42.
  Report(-5, -7);
  Report(6, 0);
  // A number brings its own sign place: 53 is written as " 53" and -5 as "-5", which accounts for
  // the differing gaps after "#" and "Line".
  EXPECT_EQ(Log(),
            "Archway: ERROR #  53  in Line 30  ON 12-21-1994 AT 10:22:33\r\n"
            "Archway: ERROR # -5  in Line-7  ON 12-21-1994 AT 10:22:40\r\n"
            "Archway: ERROR #  6  in Line 0  ON 12-21-1994 AT 10:22:42\r\n");
}

TEST_F(ReportErrorTest, KeepsWhatTheLogAlreadyHeld) {
  {
    // The inner block closes the stream, so the earlier entry is on disk before the report appends
    // to the file.
    std::ofstream old(dir_ / "ARCHWY.ERR", std::ios::binary);
    old << "earlier entry\r\n";
  }
  Report(62, 1010);
  EXPECT_EQ(Log(),
            "earlier entry\r\nArchway: ERROR #  62  in Line 1010  ON 12-21-1994 AT 10:22:33\r\n");
}

TEST_F(ReportErrorTest, ShowsTheNoticeReleasesTheLineAndSendsNothing) {
  rig_.console.PutRun(24, 1, "status row", 0x70);
  rig_.console.PutRun(3, 1, "menu text", 0x07);
  Report(53, 30);

  const Screen& screen = rig_.screen();
  // The text area is cleared; the status rows stay.
  EXPECT_EQ(screen.text_dump(3, 3), "\n");
  EXPECT_EQ(screen.text_dump(24, 24), "status row\n");
  // The banner: only "#" cells in 207 inside rows 8-15, columns 20-67, and
  // every letter leaves some dots set.
  for (int letter = 0; letter < 6; ++letter) {
    int dots = 0;
    for (int row = 8; row <= 15; ++row) {
      // Letters are 8 columns wide: letter 0 covers columns 20 to 27 and letter 5 covers 60 to 67.
      for (int col = 20 + 8 * letter; col < 28 + 8 * letter; ++col) {
        const Cell cell = screen.at(row, col);
        if (cell.ch == '#') {
          ++dots;
          // 207 is 0xCF: the blink bit, background 4 and foreground 15.
          EXPECT_EQ(cell.attr, 207);
        } else {
          EXPECT_EQ(cell.ch, ' ');
        }
      }
    }
    EXPECT_GT(dots, 4) << "letter " << letter;
  }
  for (int row : {7, 16}) EXPECT_EQ(screen.text_dump(row, row), "\n");
  for (int row = 8; row <= 15; ++row) {
    // Columns 19 and 68 border the banner, so a letter drawn one column off would show here.
    EXPECT_EQ(screen.at(row, 19).ch, ' ');
    EXPECT_EQ(screen.at(row, 68).ch, ' ');
  }

  const std::string message = "File not found";
  EXPECT_EQ(screen.text_dump(20, 20), std::string(19, ' ') + message + "  Aborting.......\n");
  EXPECT_EQ(screen.at(20, 20).attr, 0x8C);  // blinking bright red
  // The message has 14 characters and starts in column 20, so after two blanks "Aborting" begins
  // in column 36, no longer blinking.
  EXPECT_EQ(screen.at(20, 20 + static_cast<int>(message.size()) + 2).attr, 0x0F);
  EXPECT_EQ(rig_.console.CursorRow(), 21);
  EXPECT_EQ(rig_.console.CursorCol(), 1);

  EXPECT_EQ(rig_.line.Sent(), "");
  EXPECT_FALSE(rig_.line.IsOpen());
  EXPECT_NEAR(rig_.clock.TimeWaited(), 2.0, 0.05);
}

TEST_F(ReportErrorTest, NoticeShowsEvenWithTheLocalDisplayOff) {
  rig_.record.localDisplay = 0;
  Report(8, 0);
  EXPECT_EQ(rig_.screen().text_dump(20, 20),
            std::string(19, ' ') + "Undefined error  Aborting.......\n");
}

TEST_F(ReportErrorTest, LocalKeyCutsThePauseShort) {
  ScriptedKeyboard keys(&rig_.clock);
  // The key comes half a second into the two-second pause. The pause ends on seeing it but does
  // not take it from the queue.
  keys.PressAfter(0.5, " ");
  rig_.display.SetKeyboard(&keys);
  Report(57, 2);
  EXPECT_NEAR(rig_.clock.TimeWaited(), 0.5, 0.05);
  EXPECT_EQ(keys.Pending(), 1u);  // left for whoever reads next
}

TEST(ErrorMessage, TableAndDefault) {
  const struct {
    int number;
    const char* message;
  } cases[] = {
      {1, "NEXT without FOR"},     {5, "Illegal Function Call"},   {6, "Overflow"},
      {14, "Out of String Space"}, {30, "WEND without WHILE"},     {52, "Bad File Number"},
      {53, "File not found"},      {57, "Device I/O Error"},       {61, "Disk Full"},
      {62, "Input Past End"},      {75, "Path/File access error"}, {76, "Path not found"},
      {8, "Undefined error"},      {0, "Undefined error"},         {-53, "Undefined error"},
      {77, "Undefined error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(ErrorMessage(c.number), c.message);
  }
}

}  // namespace
}  // namespace tempora::test
