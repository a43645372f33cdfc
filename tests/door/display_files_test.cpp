// Display files: paging every 21 lines, the ANSI test, the raw 256-byte
// blocks, missing and edge-sized files.
#include <gtest/gtest.h>

#include <fstream>

#include "door/display_file_text.h"
#include "door/door.h"
#include "door_session.h"

namespace tempora::test {
namespace {

// 18 periods of 65536/1193182 s, about 0.0549 s each, so roughly 0.989 s. The missing-file test
// expects two of these, about 1.977 s, within 0.01 s.
constexpr double kDelayUnit = 18 * 65536.0 / 1193182.0;

// The last line ends in CR LF too, so splitting the text gives exactly `count` lines and no
// unfinished one.
std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// Both helpers pass on the result of Run, which is true when the session ended. The tests expect
// false: after showing a file, or failing to find it, the door must go on.
class DisplayFileTest : public StartedSessionTest {
 protected:
  bool ShowText(std::string_view name) {
    return s.Run([name](Door& door) { door.ShowTextFile(name); });
  }
  bool ShowRaw(std::string_view name) {
    return s.Run([name](Door& door) { door.ShowRawFile(name); });
  }
};

// The blocks cover size - 1 bytes, at most 256 in each. A 600-byte file gives 256 + 256 + 87 =
// 599, a 257-byte file one full block, and files of 0 or 1 byte none.
TEST(RawBlocksTest, LastBlockStopsShortOfTheFilesLastByte) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> lengths;
  };
  const Case cases[] = {
      {0, {}},      {1, {}},           {2, {1}},          {256, {255}},
      {257, {256}}, {512, {256, 255}}, {513, {256, 256}}, {600, {256, 256, 87}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<RawBlock> blocks = RawBlocks(c.size);
    // This must stop the test on a mismatch, because the loop below indexes c.lengths by the block
    // number.
    ASSERT_EQ(blocks.size(), c.lengths.size());
    // The running sum of the expected lengths requires each block to start where the one before it
    // ended, with no gap or overlap.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i], (RawBlock{offset, c.lengths[i]}));
      offset += c.lengths[i];
    }
  }
}

// A sequence counts only when its letter follows ESC [ directly: ESC [C does, ESC [10C with its
// number does not. Case does not matter, nor does text before it, but the ESC must be there.
// Colour and clear-screen sequences leave the file a plain one, which is shown in pages.
TEST(CursorMovementTest, OnlyCursorSequencesMakeAnAnsiScreen) {
  struct Case {
    const char* line;
    bool moves;
  };
  const Case cases[] = {
      {ESC "[1;33mYellow", false}, {ESC "[2J", false},  {ESC "[s", true}, {ESC "[A", true},
      {"x" ESC "[b", true},        {ESC "[10C", false}, {ESC "[C", true}, {"[A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(HasCursorMovement(c.line), c.moves);
  }
}

// CR LF is one line end, and a lone CR or LF is one as well. A line end closes its line without
// opening another, so "a\r\n\r\n" gives "a" and one empty line, and empty text gives no lines.
// Spaces are kept.
TEST(DisplayLinesTest, LineEndsOfEveryKind) {
  EXPECT_EQ(SplitDisplayLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitDisplayLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitDisplayLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitDisplayLines("  kept  \r\n"), std::vector<std::string>{"  kept  "});
}

// A file read a piece at a time is cut into the lines of the whole file,
// wherever the pieces end (a CR LF split between two of them included).
TEST(DisplayLinesTest, PiecesGiveTheLinesOfTheWhole) {
  for (const std::string_view text :
       {"a\r\nb\nc\rd", "a\r\n\r\n", "one\r", "\r\n\n\r", "x\r\ry\n\rz"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    for (std::size_t piece = 1; piece <= 3; ++piece) {
      DisplayLineSplitter splitter;
      std::vector<std::string> lines;
      std::string line;
      for (std::size_t at = 0; at < text.size(); at += piece) {
        // substr shortens the last piece when fewer than `piece` characters remain.
        splitter.Feed(text.substr(at, piece));
        while (splitter.Next(line)) lines.push_back(line);
      }
      // Until the input is declared over, a trailing "d" may still grow and a final CR may still
      // be followed by its LF. Finish settles both, so the lines have to be drained once more
      // after it.
      splitter.Finish();
      while (splitter.Next(line)) lines.push_back(line);
      EXPECT_EQ(lines, SplitDisplayLines(text)) << "pieces of " << piece;
    }
  }
}

TEST_F(DisplayFileTest, RawFileSendsEverythingButTheLastByte) {
  // The largest is a screen of more than a megabyte, shown to its end too.
  for (std::size_t size : {0u, 1u, 256u, 512u, 600u, 70000u, (1u << 20) + 32}) {
    SCOPED_TRACE(size);
    std::string bytes;
    // The pattern repeats every 26 bytes, which does not divide 256, so a block sent twice or out
    // of order changes the bytes and not just their count.
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('A' + i % 26);
    s.WriteFile("pic.ans", bytes);
    s.line.TakeSent();
    // The spaces around the name must be ignored for pic.ans to be found.
    EXPECT_FALSE(ShowRaw("  pic.ans  "));
    // Sizes first: a failing megabyte compared whole would flood the log.
    const std::string expected = bytes.substr(0, size > 0 ? size - 1 : 0);
    EXPECT_EQ(s.Sent().size(), expected.size());
    EXPECT_TRUE(s.Sent() == expected);
    EXPECT_EQ(s.console.WindowBottom(), 23) << "the text window is back to rows 1-23";
  }
}

// An ANSI editor's SAUCE record follows a ^Z: the caller gets the picture up
// to it and nothing after, in a raw file and a text file alike.
TEST_F(DisplayFileTest, DisplayFilesStopAtTheirFirstEndOfFileByte) {
  // The record ends in a second ^Z, so stopping at the last one would let SAUCE through. It also
  // takes the dropped last byte upon itself, which is why "ABC" is expected whole.
  const std::string sauce = std::string("\x1aSAUCE00Title") + std::string(100, ' ') + "\x1a";
  s.WriteFile("pic.ans", "ABC" + sauce);
  s.line.TakeSent();
  EXPECT_FALSE(ShowRaw("pic.ans"));
  EXPECT_EQ(s.Sent(), "ABC");

  // A ^Z past the first chunk of a large file, and a ^Z as the very first byte.
  const std::string big(40000, 'x');
  s.WriteFile("big.ans", big + sauce);
  s.line.TakeSent();
  EXPECT_FALSE(ShowRaw("big.ans"));
  EXPECT_EQ(s.Sent().size(), big.size());
  EXPECT_TRUE(s.Sent() == big);
  s.WriteFile("empty.ans", sauce);
  s.line.TakeSent();
  EXPECT_FALSE(ShowRaw("empty.ans"));
  EXPECT_EQ(s.Sent(), "");

  s.WriteFile("text.bbs", "one\r\ntwo\r\n" + sauce);
  s.line.TakeSent();
  EXPECT_FALSE(ShowText("text.bbs"));
  // A text line goes out as its text, a NUL, then CR LF. The NUL is added as a char because a
  // string literal would end at it.
  EXPECT_TRUE(Contains(s.Sent(), std::string("two") + '\0' + "\r\n")) << s.Sent();
  EXPECT_FALSE(Contains(s.Sent(), "SAUCE")) << s.Sent();
}

// The text lands at row 5, column 10, after nine blanks, and bold yellow becomes attribute 0x0E.
// The final ^Z is not shown.
TEST_F(DisplayFileTest, RawFileLocalCopyIsInterpretedByTheConsole) {
  s.WriteFile("pic.ans", ESC "[2J" ESC "[5;10H" ESC "[1;33mHi\x1a");
  EXPECT_FALSE(ShowRaw("pic.ans"));
  EXPECT_EQ(s.ScreenText(5, 5), std::string(9, ' ') + "Hi\n");
  EXPECT_EQ(s.console.Cells().at(5, 10).attr, 0x0E);
}

// Keys already waiting at the local keyboard must be gone after the show, not left to answer the
// next prompt.
TEST_F(DisplayFileTest, RawFileDiscardsLocalKeys) {
  s.WriteFile("pic.ans", std::string(600, 'x'));
  s.keyboard.Press("a");
  s.keyboard.Press("b");
  EXPECT_FALSE(ShowRaw("pic.ans"));
  EXPECT_EQ(s.keyboard.Pending(), 0u);
}

// A missing display file is no fault: the caller gets the notice and a bell, the door waits two
// delay units, and nothing is logged.
TEST_F(DisplayFileTest, MissingFileShowsTheNoticeAndGoesOn) {
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "text");
    s.line.TakeSent();
    const double start = s.clock.Time();
    EXPECT_FALSE(raw ? ShowRaw("main.ans") : ShowText("main.bbs"));
    EXPECT_EQ(s.Sent(), "\r\nFile not found!\a\r\n");
    EXPECT_NEAR(s.clock.Time() - start, 2 * kDelayUnit, 0.01);
    EXPECT_TRUE(s.ErrorLog().empty());
  }
}

// A file missing from the door's directory comes from the installed ones;
// the door's own copy comes first.
TEST(DisplayFileFallbackTest, TheInstalledCopyStandsInForAMissingFile) {
  TempDir installed;
  std::ofstream(installed.path() / "main.bbs", std::ios::binary) << "installed copy\r\n";
  struct Case {
    const char* name;
    const char* own;  // the door directory's main.bbs, or null
    const char* shown;
  };
  for (const Case& c : {Case{"installed", nullptr, "installed copy"},
                        Case{"own first", "own copy\r\n", "own copy"}}) {
    SCOPED_TRACE(c.name);
    // The fixture is not used here, so that the fallback directory can be set before start-up.
    Session s{"door.cfg"};
    s.displayFileFallback = installed.path().string();
    WriteRemoteFiles(s);
    Started(s);
    // Written after start-up, so the own copy is found only if the file is looked up when it is
    // shown.
    if (c.own != nullptr) s.WriteFile("main.bbs", c.own);
    s.line.TakeSent();
    EXPECT_FALSE(s.Run([](Door& door) { door.ShowTextFile("main.bbs"); }));
    EXPECT_TRUE(Contains(s.Sent(), std::string(c.shown) + '\0' + "\r\n")) << s.Sent();
    s.line.TakeSent();
    // payoff.ans is in neither directory, so the fallback must still end in the usual notice.
    EXPECT_FALSE(s.Run([](Door& door) { door.ShowRawFile("payoff.ans"); }));
    EXPECT_EQ(s.Sent(), "\r\nFile not found!\a\r\n");
  }
}

TEST_F(DisplayFileTest, PlainFilePausesEvery21Lines) {
  s.WriteFile("main.bbs", NumberedLines(45));
  // Both answers are typed ahead: 45 lines make pages of 21, 21 and 3, with two pauses between
  // them.
  s.line.Type("\r\r");
  EXPECT_FALSE(ShowText("main.bbs"));
  const std::string& sent = s.Sent();
  EXPECT_EQ(Count(sent, "Press (ENTER) to Continue or (E) to Exit"), 2);
  for (int i = 1; i <= 45; ++i) {
    EXPECT_TRUE(Contains(sent, "line " + std::to_string(i) + std::string(1, '\0') + "\r\n")) << i;
  }
  // The pauses come after lines 21 and 42, each followed by a cleared screen.
  const std::size_t first = sent.find("Press (ENTER)");
  EXPECT_LT(sent.find(std::string("line 21") + '\0'), first);
  EXPECT_GT(sent.find(std::string("line 22") + '\0'), first);
  EXPECT_EQ(Count(sent, "\f"), 3) << "the first clear and one after each pause";
  EXPECT_EQ(s.ScreenText(1, 3), "line 43\nline 44\nline 45\n");
  EXPECT_EQ(s.console.Cells().at(1, 1).attr, 0x0F);
}

// The prompt is 40 characters long, so the 20 spaces before it centre it on an 80-column line
// without cursor positioning.
TEST_F(DisplayFileTest, APlainCallersPauseComesWithoutEscapeSequences) {
  d().record.ansiActive = 0;
  s.WriteFile("main.bbs", NumberedLines(25));
  s.line.Type("\r");
  EXPECT_FALSE(ShowText("main.bbs"));
  const std::string& sent = s.Sent();
  // Line 21, then the pause on a line of its own, then the next page.
  EXPECT_TRUE(Contains(sent, std::string("line 21") + '\0' + "\r\n" + std::string(20, ' ') +
                                 "Press (ENTER) to Continue or (E) to Exit\r\n"))
      << sent;
  EXPECT_FALSE(Contains(sent, ESC)) << "a terminal without ANSI would show them as text";
}

TEST_F(DisplayFileTest, AnsweringEAtAPauseShowsNothingMore) {
  s.WriteFile("main.bbs", NumberedLines(45));
  s.line.Type("e");
  EXPECT_FALSE(ShowText("main.bbs"));
  EXPECT_EQ(Count(s.Sent(), "Press (ENTER)"), 1);
  EXPECT_FALSE(Contains(s.Sent(), "line 22"));
}

// 22 lines are one more than a page, so the single pause shows that colour codes alone do not
// switch paging off. The codes reach the caller unchanged.
TEST_F(DisplayFileTest, ColourOnlyFileIsShownLineByLine) {
  std::string text;
  for (int i = 1; i <= 22; ++i) text += ESC "[1;33mcolour " + std::to_string(i) + "\r\n";
  s.WriteFile("main.bbs", text);
  s.line.Type("\r");
  EXPECT_FALSE(ShowText("main.bbs"));
  EXPECT_EQ(Count(s.Sent(), "Press (ENTER)"), 1);
  EXPECT_TRUE(Contains(s.Sent(), ESC "[1;33mcolour 1" + std::string(1, '\0') + "\r\n"));
}

// The sequence sits in row 17, yet row 1 already goes out without its CR LF, so the choice is made
// before anything is sent. The rows are joined with no line ends and no pauses, and one NUL closes
// the whole.
TEST_F(DisplayFileTest, CursorSaveAnywhereSendsTheFileInOnePiece) {
  std::string text;
  for (int i = 1; i <= 30; ++i)
    text += "row " + std::to_string(i) + (i == 17 ? ESC "[s" : "") + "\r\n";
  s.WriteFile("main.bbs", text);
  EXPECT_FALSE(ShowText("main.bbs"));
  std::string joined;
  for (int i = 1; i <= 30; ++i) joined += "row " + std::to_string(i) + (i == 17 ? ESC "[s" : "");
  EXPECT_EQ(s.Sent(), "\f" + joined + '\0');
  // The row is the number of lines in the file, although no line end was sent to move the cursor.
  EXPECT_EQ(d().display.CursorRow(), 30) << "the line count";
}

TEST_F(DisplayFileTest, LargeCursorScreenIsSentToItsEnd) {
  std::string line(78, 'r');
  std::string text = ESC "[s";
  std::string joined = ESC "[s";
  // Each round adds 80 bytes to the file but 78 to the expected output, as the line ends are
  // dropped. The closing "last" shows that the tail arrives.
  while (text.size() <= (1u << 20)) {
    text += line + "\r\n";
    joined += line;
  }
  text += "last\r\n";
  joined += "last";
  s.WriteFile("big.ans", text);
  EXPECT_FALSE(ShowText("big.ans"));
  const std::string expected = "\f" + joined + '\0';
  EXPECT_EQ(s.Sent().size(), expected.size());
  EXPECT_TRUE(s.Sent() == expected);
}

// An empty file still clears the screen, and a line without a line end is sent with NUL and CR LF
// like any other.
TEST_F(DisplayFileTest, EmptyAndOneLineFiles) {
  s.WriteFile("empty.bbs", "");
  EXPECT_FALSE(ShowText("empty.bbs"));
  EXPECT_EQ(s.line.TakeSent(), "\f");
  s.WriteFile("one.bbs", "x");
  EXPECT_FALSE(ShowText("one.bbs"));
  EXPECT_EQ(s.line.TakeSent(), std::string("\fx") + '\0' + "\r\n");
}

TEST_F(DisplayFileTest, VeryLongLineIsSentWhole) {
  const std::string longLine(5000, 'w');
  s.WriteFile("main.bbs", longLine + "\r\nnext\r\n");
  EXPECT_FALSE(ShowText("main.bbs"));
  EXPECT_EQ(s.Sent(), "\f" + longLine + '\0' + "\r\nnext" + '\0' + "\r\n");
  // The long line counts as one row however many it fills on a screen: from row 1, two lines lead
  // to row 3.
  EXPECT_EQ(d().display.CursorRow(), 3);
}

// This uses a session of its own, started with LOCAL in place of a configuration file. The text
// must reach the screen while the line stays silent.
TEST_F(DisplayFileTest, LocalSessionSendsNothing) {
  Session local("LOCAL");
  Started(local);
  local.WriteFile("main.bbs", "hello\r\n");
  EXPECT_FALSE(local.Run([](Door& door) { door.ShowTextFile("main.bbs"); }));
  EXPECT_EQ(local.Sent(), "");
  EXPECT_EQ(local.ScreenText(1, 1), "hello\n");
}

}  // namespace
}  // namespace tempora::test
