// The two ways a PCBoard node's files end a session before it begins: a
// PCBOARD.SYS without a connect speed (no caller on the node) ends at once
// and silently; a USERS.SYS whose PCBOARD.SYS is short shows its notice on
// the local screen for four units first. Neither logs anything, writes a
// drop file back or opens the caller's line, and the exit code is 0.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "door_session.h"
#include "dropfile/data/pcboard/pcboard_fixtures.h"

namespace tempora::test {
namespace {

namespace pcb = tempora::testing::pcboard;

// One Delay unit: 18 timer ticks.
constexpr double kUnit = 18 * 65536.0 / 1193182.0;

// Counts the console's bells and keeps every picture of it.
class BellsAndPictures final : public ConsoleView {
 public:
  explicit BellsAndPictures(Console& console) : console_(console) { console_.SetView(this); }
  ~BellsAndPictures() override { console_.SetView(nullptr); }
  void Refresh(const Screen& screen, int row, int col, bool) override {
    pictures.push_back({screen, row, col});
  }
  void Beep() override { ++bells; }

  struct Picture {
    Screen screen;
    int cursorRow;
    int cursorCol;
  };
  std::vector<Picture> pictures;
  int bells = 0;

 private:
  Console& console_;
};

// The PCBoard files of one node in the session's directory: PCBOARD.SYS (as
// given), PCBOARD.DAT naming the USERS file beside it, the USERS file and
// USERS.SYS. The configuration names `dropFile`.
void WritePcboardNode(Session& s, const std::string& dropFile, const std::string& pcboardSys) {
  s.WriteFile("door.cfg", ConfigText(dropFile));
  s.WriteFile("PCBOARD.SYS", pcboardSys);
  s.WriteFile("PCBOARD.DAT", pcb::PcboardDat({{29, "USERS"}}));
  s.WriteFile("USERS", pcb::UsersFile());
  s.WriteFile("USERS.SYS", pcb::CallerUsersSys(1500, 285).str());
}

std::map<std::string, std::string> NodeFiles(const Session& s) {
  std::map<std::string, std::string> files;
  for (const char* name : {"PCBOARD.SYS", "PCBOARD.DAT", "USERS", "USERS.SYS"}) {
    files[name] = s.ReadFile(name).value_or("(missing)");
  }
  return files;
}

TEST(PcboardEndTest, NodeWithoutACallerEndsAtOnceShowingAndWritingNothing) {
  struct Case {
    const char* name;
    const char* dropFile;
  };
  const Case cases[] = {
      {"PCBOARD.SYS session", "PCBOARD.SYS"},
      {"USERS.SYS session", "USERS.SYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s("door.cfg");
    WritePcboardNode(s, c.dropFile, pcb::CallerPcboardSys().Text(18, "     ").str());
    const auto before = NodeFiles(s);
    BellsAndPictures view(s.console);
    const std::string screenBefore = s.ScreenText();
    const double start = s.clock.Time();

    EXPECT_EQ(s.RunProgram(), 0);

    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.clock.Time() - start, 0.0) << "no wait";
    EXPECT_EQ(view.bells, 0);
    EXPECT_EQ(s.ScreenText(), screenBefore) << "nothing shown";
    EXPECT_TRUE(s.ErrorLog().empty());
    EXPECT_FALSE(s.HasFile("ARCHWY.ERR"));
    EXPECT_EQ(NodeFiles(s), before) << "nothing written back";
    EXPECT_EQ(s.LineSelections(), 0);
    EXPECT_EQ(s.Sent(), "");
    EXPECT_FALSE(s.HasFile("tempora.dat")) << "the bank never started";
  }
}

TEST(PcboardEndTest, ShortPcboardSysBesideUsersSysShowsItsNoticeForFourUnits) {
  Session s("door.cfg");
  WritePcboardNode(s, "USERS.SYS", pcb::CallerPcboardSys().str().substr(0, 127));
  const auto before = NodeFiles(s);
  // A local key during the notice must not shorten it.
  s.keyboard.PressAfter(1, " ");
  BellsAndPictures view(s.console);
  const double start = s.clock.Time();

  EXPECT_EQ(s.RunProgram(), 0);

  EXPECT_TRUE(s.ended());
  EXPECT_EQ(view.bells, 1);
  EXPECT_NEAR(s.clock.Time() - start, 4 * kUnit, 0.01) << "four units, not cut short";

  // The notice stands where the cursor was, and the cursor went on to the
  // start of the next line before the wait.
  const BellsAndPictures::Picture* shown = nullptr;
  for (const auto& picture : view.pictures) {
    if (picture.screen.text_dump().find("Error reading PCBOARD.SYS") != std::string::npos) {
      shown = &picture;
      break;
    }
  }
  ASSERT_NE(shown, nullptr) << s.ScreenText();
  const int row = shown->cursorRow - 1;
  ASSERT_GE(row, 1);
  EXPECT_EQ(shown->screen.text_dump(row, row), "Error reading PCBOARD.SYS\n");
  EXPECT_EQ(shown->cursorCol, 1);

  EXPECT_TRUE(s.ErrorLog().empty());
  EXPECT_FALSE(s.HasFile("ARCHWY.ERR"));
  EXPECT_EQ(NodeFiles(s), before) << "nothing written back";
  EXPECT_EQ(s.LineSelections(), 0);
  EXPECT_EQ(s.Sent(), "") << "the notice is the sysop's only";
  EXPECT_FALSE(s.HasFile("tempora.dat"));
}

}  // namespace
}  // namespace tempora::test
