// The continue prompts and the redraw of a saved screen.
#include <gtest/gtest.h>

#include <regex>

#include "door/door.h"
#include "door_session.h"
#include "machine/helpers.h"

namespace tempora::test {
namespace {

int PositionedOutputs(const std::string& sent) {
  const std::regex position(ESC "\\[[0-9]+;[0-9]+f");
  return static_cast<int>(std::distance(std::sregex_iterator(sent.begin(), sent.end(), position),
                                        std::sregex_iterator()));
}

class PromptTest : public StartedSessionTest {};

TEST_F(PromptTest, PlainWaitForEnterStartsOnAFreshLine) {
  struct Case {
    int row;
    std::string lastInput;
    std::string before;
  };
  const Case cases[] = {
      {5, "", "\r\n"},
      // On the bottom row the one line end scrolls, which costs the caller one
      // more CR LF unless the last input was a lone CR.
      {23, "", "\r\n\r\n"},
      {23, "\r", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    d().display.MoveTo(c.row, d().display.CursorCol());
    d().lastInput = c.lastInput;
    s.line.Type("\r");
    s.line.TakeSent();
    EXPECT_FALSE(s.Run([](Door& door) { door.WaitForEnter(); }));
    EXPECT_EQ(s.Sent(), c.before + std::string(27, ' ') + " Press <ENTER> to Continue ");
  }
}

TEST_F(PromptTest, TextTypedAtWaitForEnterIsNotShown) {
  s.line.Type("abc");
  s.line.TypeAfter(5, "\r");
  EXPECT_FALSE(s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_EQ(d().lastInput, "abc");
  EXPECT_FALSE(Contains(s.Sent(), "abc"));
  EXPECT_EQ(d().framework.keepLineOpen, 0);
}

TEST_F(PromptTest, AnsiWaitForEnterSitsOnRow23AndPutsTheCursorBack) {
  d().record.ansiActive = -1;
  d().display.MoveTo(7, 12);
  s.line.Type("\r");
  EXPECT_FALSE(s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_TRUE(Contains(s.Sent(),
                       ESC "[23;26f" ESC "[1;31;40m Press <" ESC "[0m" ESC "[1;37;40m" ESC
                           "[5;37;40mENTER" ESC "[0m" ESC "[1;31;40m> to Continue " ESC "[0m"))
      << s.Sent();
  EXPECT_TRUE(Contains(s.Sent(), ESC "[1;37;40m" ESC "[0K")) << "row 23 cleared";
  EXPECT_EQ(d().display.CursorRow(), 7);
  EXPECT_EQ(d().display.CursorCol(), 12);
}

TEST_F(PromptTest, WaitForEnterOrExitReadsOneKey) {
  struct Case {
    std::string typed;
    std::string lastInput;
  };
  for (const Case& c : {Case{"e", "e"}, Case{"E", "E"}, Case{"\r", ""}, Case{"xy", "x"}}) {
    SCOPED_TRACE(c.typed);
    s.line.TakeSent();
    s.line.Type(c.typed);
    EXPECT_FALSE(s.Run([](Door& door) { door.WaitForEnterOrExit(); }));
    EXPECT_EQ(d().lastInput, c.lastInput);
    const std::string prompt =
        std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit\r\n";
    const std::size_t at = s.Sent().find(prompt);
    ASSERT_NE(at, std::string::npos) << s.Sent();
    // After it only the line ends of the bottom row: nothing echoed.
    EXPECT_EQ(s.Sent().find_first_not_of("\r\n", at + prompt.size()), std::string::npos);
  }
}

TEST_F(PromptTest, RedrawSendsOneOutputPerRowOfOneColour) {
  d().record.ansiActive = -1;
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {' ', MakeAttribute(7, 1)};
  const std::string hello = "Hello";
  for (std::size_t i = 0; i < hello.size(); ++i)
    image.at(2, static_cast<int>(i) + 1).ch = static_cast<std::uint8_t>(hello[i]);
  EXPECT_FALSE(s.Run([&](Door& door) { door.RedrawSavedScreen(image); }));
  EXPECT_EQ(PositionedOutputs(s.Sent()), 23);
  EXPECT_TRUE(Contains(s.Sent(), ESC "[2;1f" ESC "[0;37;44mHello" + std::string(75, ' ')));
  EXPECT_FALSE(Contains(s.Sent(), "[24;")) << "rows 24 and 25 are the sysop's";
}

TEST_F(PromptTest, RedrawSplitsRunsAtColourChanges) {
  d().record.ansiActive = -1;
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {'.', MakeAttribute(7, 0)};
  image.at(1, 1) = {'R', MakeAttribute(12, 0)};
  image.at(3, 40) = {'B', MakeAttribute(31, 4)};  // blinking bright white on red
  image.at(5, 1) = {0, MakeAttribute(7, 0)};
  EXPECT_FALSE(s.Run([&](Door& door) { door.RedrawSavedScreen(image); }));
  // Row 1: "R", then the change to grey (the run so far and the new
  // character), then the rest; row 3: two outputs at each of its two
  // changes and the rest; the other 21 rows one each.
  EXPECT_EQ(PositionedOutputs(s.Sent()), 3 + 5 + 21);
  EXPECT_TRUE(Contains(s.Sent(), ESC "[1;37;41m" ESC "[5;37;41mB")) << "redrawn blinking";
  EXPECT_TRUE(Contains(s.Sent(),
                       ESC "[5;1f" ESC "[0;37;40m" + std::string(1, '\0') + std::string(79, '.')));
}

}  // namespace
}  // namespace tempora::test
