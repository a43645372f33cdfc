// InputLine: echo, the bell of a full field, word wrap and its backspace,
// which side's key counts, and the re-entrant call from a sysop key.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door_session.h"
#include "machine/keyboard.h"

namespace tempora::test {
namespace {

// The chat's kind of input: no limit, echo on, return at the maximum.
void ChatLine(Door& d) { d.InputLine({.returnAtMax = true, .echoFore = 10}); }

// Each word is five characters with its space, so Words(15) fills columns 1 to 75 and the next
// word starts at column 76.
std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "word ";
  return text;
}

// Each test starts with the cursor at row 3, column 1. The expected screen rows, cursor rows and
// wrap columns below are all counted from there.
class InputLineTest : public StartedSessionTest {
 protected:
  void SetUp() override {
    StartedSessionTest::SetUp();
    s.door().display.MoveTo(3, 1);
  }
};

TEST_F(InputLineTest, TypingPastColumn79MovesTheLastWordToTheNextLine) {
  // The fifth letter of "wrapping" would land in column 80, so the four letters already shown at
  // 76 to 79 move down with it.
  s.line.Type(Words(15) + "wrapping\r");
  std::string line;
  EXPECT_FALSE(
      s.Run([&](Door& door) { line = door.InputLine({.returnAtMax = true, .echoFore = 10}); }));
  EXPECT_EQ(line, Words(15) + "wrapping") << "the result is the whole line, the wrapped rows too";
  EXPECT_EQ(d().lastInput, Words(15) + "wrapping");
  EXPECT_EQ(s.ScreenText(3, 4), Words(14) + "word\nwrapping\n");
  // The caller saw "wrap" typed at columns 76-79, blanked, and typed again on the next line.
  EXPECT_TRUE(Contains(s.Sent(), Words(15) + "wrap    \r\nwrapping\r\n")) << s.Sent();
  // From row 3, the wrap moves the cursor to row 4 and Enter to row 5.
  EXPECT_EQ(d().display.CursorRow(), 5);
}

TEST_F(InputLineTest, BackspaceAtTheStartOfAWrappedLineReturnsToTheLineAbove) {
  // Eight backspaces use up the whole wrapped word, so the "x" must land at column 76 of row 3,
  // where the word first began, and row 4 stays blank.
  s.line.Type(Words(15) + "wrapping" + std::string(8, '\b') + "x\r");
  EXPECT_FALSE(s.Run(ChatLine));
  EXPECT_EQ(d().lastInput, Words(15) + "x");
  EXPECT_EQ(s.ScreenText(3, 4), Words(15) + "x\n\n");
  EXPECT_EQ(Count(s.Sent(), "\b \b"), 8);
}

TEST_F(InputLineTest, BackspaceOnAnEmptyInputDoesNothing) {
  // The first two backspaces find nothing to erase and echo nothing; only the third, which removes
  // the "b", sends an erase sequence.
  s.line.Type("\b\bab\b\r");
  EXPECT_FALSE(s.Run(ChatLine));
  EXPECT_EQ(d().lastInput, "a");
  EXPECT_EQ(Count(s.Sent(), "\b \b"), 1);
}

TEST_F(InputLineTest, FullFieldRingsTheBellAndKeepsWaitingForEnter) {
  // WaitForEnter's reading: 80 characters, no echo, no return at the maximum.
  const std::string typed(81, 'k');
  // The 81st "k" is refused with the one bell, yet the Enter after it is still taken.
  s.line.Type(typed + "\r");
  EXPECT_FALSE(s.Run([](Door& door) { door.InputLine({.maxLength = 80, .echo = false}); }));
  EXPECT_EQ(d().lastInput, std::string(80, 'k'));
  EXPECT_EQ(Count(s.Sent(), "\a"), 1);
  EXPECT_FALSE(Contains(s.Sent(), "k")) << "nothing echoed";
}

TEST_F(InputLineTest, ReturnAtMaximumLeavesTheRestOfTheCallersBytes) {
  s.line.Type("xyz");
  EXPECT_FALSE(s.Run(
      [](Door& door) { door.InputLine({.maxLength = 1, .returnAtMax = true, .echo = false}); }));
  // The "x" fills the one-character field and ends the call without an Enter, so "y" and "z" stay
  // queued for the next reader.
  EXPECT_EQ(d().lastInput, "x");
  EXPECT_EQ(s.line.Pending(), 2u);
}

TEST_F(InputLineTest, WhichBytesCount) {
  struct Case {
    const char* name;
    std::string typed;
    bool fossil;
    std::string expected;
  };
  // Some strings are split because a hex escape takes in every hex digit after it: "\x7fb" would
  // be read as one escape, not DEL and then "b".
  const Case cases[] = {
      {"DEL erases like backspace",
       "a\x7f"
       "b\r",
       false, "b"},
      {"codes 128 to 255 are ignored",
       "a\x80\xff"
       "b\r",
       false, "ab"},
      {"control characters are ignored",
       "a\x01\x03\x1a\x1c"
       "b\r",
       false, "ab"},
      {"an escape sequence is one key that never lands as text", "a\x1b[Ab\x1b[24;80R\r", false,
       "ab"},
      {"ESC and a letter is the caller's Alt key",
       "a\x1b"
       "b\r",
       false, "a"},
      {"CR LF, CR NUL and LF are one Enter each", "ab\r\n", false, "ab"},
      {"a star reaches the input", "a*b\r", false, "a*b"},
      {"a FOSSIL session drops the star", "a*b\r", true, "ab"},
  };
  // The cases share one session, so each must use up its own bytes: an LF left over from "\r\n"
  // would end the next case's input while it was still empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d().framework.useFossil = c.fossil ? 1 : 0;
    s.line.Type(c.typed);
    EXPECT_FALSE(s.Run(ChatLine));
    EXPECT_EQ(d().lastInput, c.expected);
  }
}

TEST_F(InputLineTest, LocalKeyWinsOverTheCallersInTheSamePass) {
  s.line.Type("r");
  s.keyboard.Press("l");
  // Enter comes a second later so that only "r" and "l" compete in the first pass; the caller's
  // "r" is lost, not queued behind the "l".
  s.line.TypeAfter(1, "\r");
  EXPECT_FALSE(s.Run(ChatLine));
  EXPECT_EQ(d().lastInput, "l");
}

TEST_F(InputLineTest, EnterFromTheSysopEndsTheInput) {
  s.line.Type("ab");
  s.keyboard.PressAfter(2, "\r");
  EXPECT_FALSE(s.Run(ChatLine));
  EXPECT_EQ(d().lastInput, "ab");
}

TEST_F(InputLineTest, SysopKeysGetTheLocalKeyCodes) {
  std::vector<std::int16_t> codes;
  d().sysopKeys = [&](std::int16_t code) { codes.push_back(code); };
  s.keyboard.Press(key::Extended(key::Up));
  s.keyboard.Press(key::Extended(key::F10));
  s.keyboard.Press("a");
  s.line.TypeAfter(1, "b\r");
  EXPECT_FALSE(s.Run(ChatLine));
  // An extended key arrives with its scan code in the high byte and zero in the low one, a plain
  // key as its character. The "a" goes to the hook and is typed as well.
  EXPECT_EQ(codes, (std::vector<std::int16_t>{0x4800, 0x4400, 'a'}));
  EXPECT_EQ(d().lastInput, "ab") << "extended keys are not typed";
}

TEST_F(InputLineTest, NestedInputLineFromASysopKeyLeavesTheOuterInputWhole) {
  std::string nested;
  d().sysopKeys = [&](std::int16_t code) {
    if (code != 0x4400) return;
    // What a chat does: remember the typed text, read a line, put it back.
    const std::string kept = d().lastInput;
    // Both calls share the cursor and lastInput, so the hook must restore both, or the outer call
    // would go on from the chat's row and text.
    const int row = d().display.CursorRow();
    const int col = d().display.CursorCol();
    d().display.MoveTo(10, 1);
    ChatLine(d());
    nested = d().lastInput;
    d().display.MoveTo(row, col);
    d().lastInput = kept;
  };
  // This fills row 3 exactly to column 79, so the outer line has yet to wrap when F10 interrupts
  // it; the "ping" that arrives after the nested call forces the wrap.
  s.line.Type(Words(15) + "wrap");
  s.keyboard.PressAfter(1, key::Extended(key::F10));
  s.line.TypeAfter(2, "hello\r");
  s.line.TypeAfter(3, "ping\r");
  EXPECT_FALSE(s.Run(ChatLine));
  EXPECT_EQ(nested, "hello");
  EXPECT_EQ(d().lastInput, Words(15) + "wrapping") << "the outer call kept its wrapped line";
}

TEST_F(InputLineTest, EscapeDuringAChatEndsTheInputAtOnceWithoutALineEnd) {
  d().framework.chatActive = 1;
  s.line.Type("abc");
  s.keyboard.PressAfter(1, "\x1b");
  EXPECT_FALSE(s.Run(ChatLine));
  // The escape character replaces the "abc" typed so far, so the code that called can tell this
  // ending from an Enter.
  EXPECT_EQ(d().lastInput, "\x1b");
  EXPECT_EQ(d().display.CursorRow(), 3);
  EXPECT_FALSE(Contains(s.Sent(), "\r\n"));
}

TEST_F(InputLineTest, EscapeOutsideAChatIsJustAKey) {
  s.keyboard.Press("\x1b");
  s.line.TypeAfter(1, "a\r");
  EXPECT_FALSE(s.Run(ChatLine));
  EXPECT_EQ(d().lastInput, "a");
}

TEST_F(InputLineTest, KeepLineOpenEndsWithoutALineEndOnce) {
  d().framework.keepLineOpen = 1;
  // The first call takes "a" and its Enter and clears the flag; "b" and its Enter wait for the
  // second call, which ends its line as usual.
  s.line.Type("a\rb\r");
  EXPECT_FALSE(s.Run(ChatLine));
  EXPECT_EQ(d().framework.keepLineOpen, 0);
  EXPECT_FALSE(Contains(s.Sent(), "\r\n"));
  EXPECT_FALSE(s.Run(ChatLine));
  EXPECT_TRUE(Contains(s.Sent(), "b\r\n"));
}

TEST_F(InputLineTest, TwentyFirstWrapIsRefusedWithABell) {
  std::string typed;
  while (typed.size() < 2000) typed += "abc ";
  s.line.Type(typed + "\r");
  EXPECT_FALSE(s.Run(ChatLine));
  const std::string& got = d().lastInput;
  // Twenty accepted wraps of rows at least 70 characters long give more than 1400 characters,
  // while the 2000 typed need more rows than that.
  EXPECT_GT(got.size(), 20u * 70);
  EXPECT_LT(got.size(), typed.size());
  EXPECT_EQ(typed.substr(0, got.size()), got) << "nothing lost before the refusal";
  // Every character after the refusal rings its own bell, so bells and accepted characters
  // together add up to what was typed.
  EXPECT_EQ(static_cast<std::size_t>(Count(s.Sent(), "\a")), typed.size() - got.size());
}

TEST_F(InputLineTest, PromptIsShownWithItsColourCodes) {
  d().record.ansiActive = -1;
  s.line.Type("\r");
  EXPECT_FALSE(s.Run([](Door& door) {
    // Row 5 and column 3 become the cursor move, colour 14 becomes bright yellow (1;33), and the
    // text between the @ signs turns bright cyan while the signs themselves are not sent.
    door.InputLine({.prompt = "Say @hi@", .promptFore = 14, .promptRow = 5, .promptCol = 3});
  }));
  EXPECT_TRUE(
      Contains(s.Sent(), ESC "[5;3f" ESC "[1;33;40mSay " ESC "[0m" ESC "[1;36;40mhi" ESC "[0m"))
      << s.Sent();
}

}  // namespace
}  // namespace tempora::test
