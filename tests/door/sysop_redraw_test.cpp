// The way back from the sysop's chat and shell: the caller's screen redrawn
// from the local screen as it was when the sysop pressed the key, byte for
// byte, and the interrupted prompt going on as if nothing had happened.
#include <gtest/gtest.h>

#include <functional>

#include "sysop_session.h"

namespace tempora::test {
namespace {

// A screen with colours, a blinking word and a full row, then a prompt.
void DrawScreen(Door& d) {
  d.display.PutText("Balance", {.fore = 14, .back = 1, .row = 2, .col = 3});
  d.display.PutText(" 120 minutes", {.fore = 15, .back = 0, .lineEnd = 1});
  d.display.PutText("Blinking",
                    {.fore = 12, .back = 0, .blink = 1, .row = 5, .col = 30, .lineEnd = 1});
  d.display.PutText(std::string(80, '='), {.fore = 11, .back = 4, .row = 7, .col = 1});
  d.display.PutText("last line", {.fore = 10, .row = 22, .col = 1, .lineEnd = 1});
}

struct Excursion {
  const char* name;
  std::string key;
  // The sysop's and the caller's part, from the key on, scheduled on `t`;
  // ends with the caller's ENTER at the excursion's own continue prompt.
  std::function<void(SysopSession& t)> script;
};

// The outer prompt's run: the caller types "ab", the excursion (if any),
// then "c" and ENTER.
struct PromptRun {
  std::string sent;  // from the prompt on
  std::string all;   // from the start of the session
  Screen local;
  Screen keyImage;  // the local screen when the sysop pressed the key
  int keyRow = 0, keyCol = 0;
  std::string lastInput;
};

PromptRun RunPrompt(bool ansi, const Excursion* excursion) {
  SysopSession t;
  t.d().record.ansiActive = ansi ? -1 : 0;
  t.d().machine().runShell = [] { return 0; };
  t.s.Run(DrawScreen);
  const std::size_t before = t.s.Sent().size();
  PromptRun run;
  const auto keys = t.d().sysopKeys;
  t.d().sysopKeys = [&](std::int16_t code) {
    if (excursion != nullptr && code == static_cast<std::int16_t>(excursion->key[1] * 256)) {
      run.keyImage = t.s.console.Cells();
      run.keyRow = t.d().display.CursorRow();
      run.keyCol = t.d().display.CursorCol();
    }
    keys(code);
  };
  t.s.line.Type("ab");
  if (excursion != nullptr) {
    t.s.keyboard.PressAfter(1, excursion->key);
    excursion->script(t);
  }
  t.s.line.TypeAfter(20, "c\r");
  EXPECT_FALSE(t.s.Run([](Door& door) { door.WaitForEnter(); }));
  EXPECT_EQ(t.s.line.Pending(), 0u);
  run.sent = t.s.Sent().substr(before);
  run.all = t.s.Sent();
  run.local = t.s.console.Cells();
  run.lastInput = t.d().lastInput;
  return run;
}

// What the door sends for a redraw of `image` with the cursor put back at
// `row`, `col`, in a session of its own.
std::string RedrawBytes(bool ansi, const Screen& image, int row, int col) {
  SysopSession t;
  t.d().record.ansiActive = ansi ? -1 : 0;
  const std::size_t before = t.s.Sent().size();
  t.s.Run([&](Door& d) {
    d.RedrawSavedScreen(image);
    d.display.PutText("", {.fore = 15, .row = row, .col = col});
  });
  return t.s.Sent().substr(before);
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\x1b')
      out += "<ESC>";
    else if (c == '\r')
      out += "<CR>";
    else if (c == '\n')
      out += "<LF>\n";
    else
      out += c;
  }
  return out;
}

Screen CallerScreen(const std::string& bytes) {
  // An 80x24 terminal, as most callers have.
  Console caller;
  caller.SetWindow(1, 24);
  caller.Write(bytes);
  return caller.Cells();
}

TEST(SysopRedraw, TheCallersScreenComesBackByteForByte) {
  const Excursion excursions[] = {
      {"chat", Ext(key::F10),
       [](SysopSession& t) {
         t.s.line.TypeAfter(2, "hello sysop\r");
         t.s.keyboard.PressAfter(3, "\x1b");
         t.s.line.TypeAfter(4, "\r");
       }},
      {"shell", Ext(key::F5), [](SysopSession& t) { t.s.line.TypeAfter(4, "\r"); }},
  };
  for (const bool ansi : {true, false}) {
    const PromptRun plain = RunPrompt(ansi, nullptr);
    for (const Excursion& e : excursions) {
      SCOPED_TRACE(std::string(e.name) + (ansi ? ", ANSI caller" : ", plain caller"));
      const PromptRun away = RunPrompt(ansi, &e);

      // The caller gets what he would have got without the excursion (the
      // prompt before it, the prompt's end after it), and just before that
      // end the redraw of the screen the sysop left.
      const std::string redraw = RedrawBytes(ansi, away.keyImage, away.keyRow, away.keyCol);
      ASSERT_GE(away.sent.size(), plain.sent.size() + redraw.size());
      bool framed = false;
      for (std::size_t split = 0; split <= plain.sent.size() && !framed; ++split) {
        const std::string before = plain.sent.substr(0, split);
        const std::string after = redraw + plain.sent.substr(split);
        framed = away.sent.starts_with(before) && away.sent.ends_with(after) &&
                 before.size() + after.size() <= away.sent.size();
      }
      EXPECT_TRUE(framed) << Printable(away.sent);
      EXPECT_EQ(away.keyImage.text_dump(1, 22), plain.local.text_dump(1, 22))
          << "the screen at the key";
      EXPECT_TRUE(Contains(away.keyImage.text_dump(23, 23), "Press <ENTER> to Continue"));

      EXPECT_EQ(away.local.text_dump(1, 23), plain.local.text_dump(1, 23));
      EXPECT_EQ(away.local.attr_dump(1, 23), plain.local.attr_dump(1, 23));
      if (ansi) {
        const Screen caller = CallerScreen(away.all);
        const Screen expected = CallerScreen(plain.all);
        EXPECT_EQ(caller.text_dump(1, 23), expected.text_dump(1, 23));
        EXPECT_EQ(caller.attr_dump(1, 23), expected.attr_dump(1, 23));
      }
      EXPECT_EQ(away.lastInput, "abc");
    }
  }
}

}  // namespace
}  // namespace tempora::test
