/*
 * Checks PutText, which writes one styled text to the caller and to the local console. The main
 * table runs a text through the different kinds of caller and compares the exact bytes sent and
 * the tracked column; the tests after it cover the local copy, the one-call literal switch, the
 * line end and a lost carrier. Tests place the tracked cursor with MoveTo where the position
 * matters, since a style without a row or column writes there. The style helpers set just the
 * fields a case is about and leave the rest at TextStyle's defaults.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/display_rig.h"

namespace tempora::test {
namespace {

// Colour prefixes and the reset, named as they read.
#define WHITE ESC "[0;37;40m"
// Bright colours carry intensity 1 and normal ones 0. Yellow is colour 14 in a TextStyle but 33
// with intensity 1 in ANSI.
#define YELLOW ESC "[1;33;40m"
#define BRIGHT_WHITE ESC "[1;37;40m"
#define RESET ESC "[0m"

// Codes are on unless a case turns them off, so markers such as "@" in the text are interpreted by
// default.
TextStyle Style(int fore, int codes = 1) {
  TextStyle s;
  s.fore = fore;
  s.codes = codes;
  return s;
}

struct PutTextCase {
  const char* name;
  Caller caller;
  std::string text;
  TextStyle style;
  std::string sent;  // what the caller receives
  int colAfter;      // the tracked column afterwards
};

const std::string kPressEnter = " Press <%}ENTER}> to Continue ";

// Codes are off here, so the length used for centring is that of the text as given.
TextStyle Centred(int fore) {
  TextStyle s = Style(fore, 0);
  s.centre = 1;
  return s;
}

TextStyle Blinking(int fore, int back) {
  TextStyle s = Style(fore, 0);
  s.back = back;
  s.blink = 1;
  return s;
}

TEST(PutText, SendsWhatEachKindOfCallerSees) {
  // Escape sequences do not count towards colAfter: the 27 plain characters of the worked example
  // move the column from 1 to 28. A code at the very start or end of a text leaves an empty
  // segment that still gets its prefix and reset, hence the WHITE RESET pairs with nothing between
  // them.
  const PutTextCase cases[] = {
      {"worked example, colour ANSI", Caller::ColourAnsi, kPressEnter, Style(14),
       ESC "[5;1f" YELLOW " Press <" RESET BRIGHT_WHITE ESC "[5;37;40m"
           "ENTER" RESET YELLOW "> to Continue " RESET,
       28},
      {"worked example, monochrome ANSI", Caller::MonoAnsi, kPressEnter, Style(14),
       ESC "[5;1f"
           " Press <ENTER> to Continue " RESET,
       28},
      {"worked example, plain caller", Caller::Plain, kPressEnter, Style(14),
       " Press <ENTER> to Continue ", 28},
      {"codes off keep the markers", Caller::ColourAnsi, "a @b@ c", Style(7, 0),
       ESC "[5;1f" WHITE "a @b@ c" RESET, 8},
      {"marker without a partner", Caller::ColourAnsi, "Press @ now", Style(7),
       ESC "[5;1f" WHITE "Press @ now" RESET, 12},
      {"star and percent without a marker", Caller::ColourAnsi, "5 * 3 = 15%", Style(7),
       ESC "[5;1f" WHITE "5 * 3 = 15%" RESET, 12},
      {"prefix of an unpaired marker, colour", Caller::ColourAnsi, "a*@b", Style(7),
       ESC "[5;1f" WHITE "a*@b" RESET, 3},
      {"prefix of an unpaired marker, monochrome", Caller::MonoAnsi, "a*@b", Style(7),
       ESC "[5;1f"
           "ab" RESET,
       3},
      {"prefix of an unpaired marker, plain", Caller::Plain, "a*@b", Style(7), "ab", 3},
      {"two codes: normal intensity, then blinking normal intensity", Caller::ColourAnsi,
       "Hi *@there@ and %*{you{", Style(7),
       ESC "[5;1f" WHITE "Hi " RESET ESC "[0;36;40m"
           "there" RESET WHITE " and " RESET ESC "[5;33;40m"
           "you" RESET WHITE RESET,
       17},
      {"star-percent order works too", Caller::ColourAnsi, "*%^x^", Style(7),
       ESC "[5;1f" WHITE RESET ESC "[5;31;40m"
           "x" RESET WHITE RESET,
       2},
      {"nested codes split the outer segment", Caller::ColourAnsi, "@a{b{c@", Style(7),
       ESC "[5;1f" WHITE RESET ESC "[1;36;40m"
           "a" RESET YELLOW "b" RESET WHITE "c" RESET WHITE RESET,
       4},
      {"whole text blinking, bright colour doubles the prefix", Caller::ColourAnsi, "X",
       Blinking(12, 1),
       ESC "[5;1f" ESC "[1;31;44m" ESC "[5;31;44m"
           "X" RESET,
       2},
      {"whole text blinking, normal colour", Caller::ColourAnsi, "X", Blinking(3, 2),
       ESC "[5;1f" ESC "[5;36;42m"
           "X" RESET,
       2},
      {"blinking text keeps blinking after a code", Caller::ColourAnsi, "a~b~c",
       [] {
         // Blinking belongs to the base style. The segment between the "~" markers is steady
         // bright blue, and the base prefix that follows it turns blinking on again.
         TextStyle s = Blinking(7, 0);
         s.codes = 1;
         return s;
       }(),
       ESC "[5;1f" ESC "[5;37;40m"
           "a" RESET ESC "[1;34;40m"
           "b" RESET ESC "[5;37;40m"
           "c" RESET,
       4},
      {"colours out of range show bright white on black", Caller::ColourAnsi, "z",
       [] {
         // Foreground 20 is above 15 and background 9 is above 7, so both fall back.
         TextStyle s = Style(20, 0);
         s.back = 9;
         return s;
       }(),
       ESC "[5;1f" BRIGHT_WHITE "z" RESET, 2},
      {"blinking colour out of range is not bright: no doubled prefix", Caller::ColourAnsi, "z",
       Blinking(20, 0),
       ESC "[5;1f" ESC "[5;37;40m"
           "z" RESET,
       2},
      {"blinking negative colour is not bright either", Caller::ColourAnsi, "z", Blinking(-1, 0),
       ESC "[5;1f" ESC "[5;37;40m"
           "z" RESET,
       2},
      {"centred 10 characters start in column 35", Caller::ColourAnsi, "0123456789", Centred(7),
       ESC "[5;35f" WHITE "0123456789" RESET, 45},
      {"centred 80 characters start in column 1", Caller::ColourAnsi, std::string(80, 'x'),
       Centred(7), ESC "[5;1f" WHITE + std::string(80, 'x') + RESET, 80},
      {"centred 79 characters start in column 1", Caller::ColourAnsi, std::string(79, 'x'),
       Centred(7), ESC "[5;1f" WHITE + std::string(79, 'x') + RESET, 80},
      {"centring uses the plain length", Caller::ColourAnsi, "%}ENTER}",
       [] {
         // The start column is (80 - length) / 2, rounded down and at least 1. The plain text
         // "ENTER" has 5 characters, giving column 37; counting the 8 characters with codes would
         // give 36.
         TextStyle s = Centred(7);
         s.codes = 1;
         return s;
       }(),
       ESC "[5;37f" WHITE RESET BRIGHT_WHITE ESC "[5;37;40m"
           "ENTER" RESET WHITE RESET,
       42},
      {"upper case", Caller::Plain, "Hello, World",
       [] {
         TextStyle s = Style(7, 0);
         // caseMode 1 turns the text to upper case and -1 to lower case.
         s.caseMode = 1;
         return s;
       }(),
       "HELLO, WORLD", 13},
      {"lower case", Caller::Plain, "Hello, World",
       [] {
         TextStyle s = Style(7, 0);
         s.caseMode = -1;
         return s;
       }(),
       "hello, world", 13},
      {"beep goes after the text", Caller::Plain, "hi",
       [] {
         TextStyle s = Style(7, 0);
         // The bell is sent last and takes no column, so two letters from column 1 leave the
         // cursor in column 3.
         s.beep = 1;
         return s;
       }(),
       "hi\a", 3},
      {"row and column are clamped into the text area", Caller::ColourAnsi, "q",
       [] {
         TextStyle s = Style(7, 0);
         // Row 30 becomes 23 and column 99 becomes 80. The one character written there leaves the
         // tracked column at 80, as it does not pass the edge.
         s.row = 30;
         s.col = 99;
         return s;
       }(),
       ESC "[23;80f" WHITE "q" RESET, 80},
      {"the column never passes 80", Caller::Plain, std::string(100, 'y'), Style(7, 0),
       std::string(100, 'y'), 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayRig rig(c.caller);
    // This position is the source of the "[5;1f" at the head of most ANSI results. Plain callers
    // get no positioning, as they could not interpret it.
    rig.display.MoveTo(5, 1);
    rig.display.PutText(c.text, c.style);
    EXPECT_EQ(rig.line.Sent(), c.sent);
    EXPECT_EQ(rig.display.CursorCol(), c.colAfter);
  }
}

TEST(PutText, LocalCopyShowsThePlainTextInItsColours) {
  DisplayRig rig;
  rig.display.MoveTo(5, 1);
  rig.display.PutText(kPressEnter, Style(14));

  EXPECT_EQ(rig.screen().text_dump(5, 5), " Press <ENTER> to Continue\n");
  struct Span {
    int from, to;
    std::uint8_t attr;
  };
  // Yellow head and tail; ENTER bright white and blinking.
  for (const Span& s : {Span{1, 8, 0x0E}, Span{9, 13, 0x8F}, Span{14, 27, 0x0E}}) {
    for (int col = s.from; col <= s.to; ++col) {
      SCOPED_TRACE("column " + std::to_string(col));
      EXPECT_EQ(rig.screen().at(5, col).attr, s.attr);
    }
  }
  EXPECT_EQ(rig.console.CursorRow(), 5);
  EXPECT_EQ(rig.console.CursorCol(), 28);
  // The console is left at bright white on black, so the text's colour does not leak into whatever
  // is written next.
  EXPECT_EQ(rig.console.Attribute(), 0x0F);
}

TEST(PutText, PlainCallerTextIsWrittenLocallyWhereTheTrackedCursorIs) {
  DisplayRig rig(Caller::Plain);
  rig.display.MoveTo(7, 10);
  // Without the codes this is "A and B", seven characters in columns 10 to 16, so the second call
  // puts "!" in column 17.
  rig.display.PutText("%}A} and B", Style(12));
  rig.display.PutText("!", Style(12));
  EXPECT_EQ(rig.screen().text_dump(7, 7), std::string(9, ' ') + "A and B!\n");
  // Each call leaves the local colours at bright white on black.
  EXPECT_EQ(rig.screen().at(7, 17).attr, 0x0F);
}

TEST(PutText, LocalSessionSendsNothingAndHiddenDisplayDrawsNothing) {
  {
    // The two halves show that the outputs are independent: a local session draws but does not
    // send, and a hidden local display sends but does not draw.
    DisplayRig rig(Caller::Local);
    rig.display.PutText("hello", Style(7));
    EXPECT_EQ(rig.line.Sent(), "");
    EXPECT_EQ(rig.screen().text_dump(1, 1), "hello\n");
  }
  {
    DisplayRig rig;
    rig.record.localDisplay = 0;
    const Screen before = rig.screen();
    rig.display.PutText("hello", Style(7));
    EXPECT_EQ(rig.screen(), before);
    EXPECT_EQ(rig.line.Sent(), ESC "[1;1f" WHITE "hello" RESET);
  }
}

TEST(PutText, LiteralNextKeepsMarkersForOneCallOnly) {
  DisplayRig rig;
  rig.display.MoveTo(2, 1);
  // PutText sets this back to 0 itself. The first call counts all three characters of "@x@", so
  // the second starts in column 4 and treats the same markers as codes again.
  rig.display.literalNext = 1;
  rig.display.PutText("@x@", Style(7));
  // TakeSent also empties the capture, so the second comparison sees the second call's bytes
  // alone.
  EXPECT_EQ(rig.line.TakeSent(), ESC "[2;1f" WHITE "@x@" RESET);
  EXPECT_EQ(rig.display.literalNext, 0);
  rig.display.PutText("@x@", Style(7));
  EXPECT_EQ(rig.line.TakeSent(), ESC "[2;4f" WHITE RESET ESC
                                     "[1;36;40m"
                                     "x" RESET WHITE RESET);
}

TEST(PutText, LineEndFollowsTheText) {
  DisplayRig rig;
  rig.display.MoveTo(3, 1);
  TextStyle s = Style(7, 0);
  // The line end goes out after the colour reset and moves the tracked cursor to column 1 of the
  // next row.
  s.lineEnd = 1;
  rig.display.PutText("ab", s);
  EXPECT_EQ(rig.line.Sent(), ESC "[3;1f" WHITE "ab" RESET "\r\n");
  EXPECT_EQ(rig.display.CursorRow(), 4);
  EXPECT_EQ(rig.display.CursorCol(), 1);
}

TEST(PutText, LostCarrierRunsTheHandlerBeforeAnyOutput) {
  DisplayRig rig;
  struct CarrierGone {};
  // Throwing gets control out of PutText from inside the handler. A type local to this test cannot
  // be mistaken for another exception.
  rig.display.onCarrierLost = [] { throw CarrierGone{}; };
  rig.line.HangUp();
  const Screen before = rig.screen();
  EXPECT_THROW(rig.display.PutText("hello", Style(7)), CarrierGone);
  EXPECT_EQ(rig.line.Sent(), "");
  EXPECT_EQ(rig.screen(), before);
}

}  // namespace
}  // namespace tempora::test
