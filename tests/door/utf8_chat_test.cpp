// The sysop's chat with a caller on a UTF-8 terminal ("/UTF8"): the caller's
// é is the PC letter on the sysop's screen and comes back as é, the chat's
// texts are the bytes a CP437 caller gets, and the word wrap at column 80
// counts characters.
#include <gtest/gtest.h>

#include <string>

#include "door_session.h"
#include "machine/keyboard.h"
#include "sysop_session.h"

namespace tempora::test {
namespace {

// A started remote session whose caller has a UTF-8 terminal.
struct Utf8ChatSession {
  Utf8ChatSession() {
    s.clock.SetTime(12 * 3600 + 5);
    WriteRemoteFiles(s);
    Started(s);
    s.door().record.ansiActive = -1;
    s.line.TakeSent();
  }
  // The chat from the sysop's F10 to his ESC, with `typed` from the caller
  // in between; the caller answers both continue prompts afterwards.
  void Chat(const std::string& typed) {
    s.keyboard.Press(Ext(key::F10));
    s.line.TypeAfter(1, typed);
    s.keyboard.PressAfter(3, "\x1b");
    s.line.TypeAfter(3.2, "\r");
    s.line.TypeAfter(3.4, "\r");
    EXPECT_FALSE(s.Run([](Door& door) { door.WaitForEnter(); }));
  }
  Session s{"door.cfg /UTF8"};
};

TEST(Utf8Chat, TheCallersLetterIsThePcLetterAndEchoesAsUtf8) {
  Utf8ChatSession t;
  ScreenSnapshots shots(t.s.console);
  t.Chat("Caf\u00e9 \U0001F600!\r");

  const Screen* chat = shots.FirstWith("Sysop CHAT ended");
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->text_dump(3, 3), "Caf\x82 !\n") << "the emoji is dropped";

  // The chat line, byte for byte: the empty prompt, then each key echoed at
  // its place in light green, é as its two UTF-8 bytes.
  std::string line = ESC "[3;1f" ESC "[1;36;40m" ESC "[0m";
  const std::string keys[] = {"C", "a", "f", "\u00e9", " ", "!"};
  int col = 1;
  for (const std::string& key : keys) {
    line += ESC "[3;" + std::to_string(col++) + "f" ESC "[1;32;40m" + key + ESC "[0m";
  }
  line += "\r\n";
  const std::string sent = t.s.Sent();
  const std::string header = ESC "[1;1f" ESC "[1;37;40mSysop CHAT active at 12:00" ESC "[0m\r\n";
  const std::size_t at = sent.find(header);
  ASSERT_NE(at, std::string::npos) << sent;
  EXPECT_EQ(sent.substr(at + header.size(), line.size()), line);
  EXPECT_TRUE(Contains(sent, ESC "[1;37;40mSysop CHAT ended at 12:00" ESC "[0m\r\n"));
}

TEST(Utf8Chat, TheWordWrapAtColumn80CountsCharacters) {
  Utf8ChatSession t;
  ScreenSnapshots shots(t.s.console);
  // 70 letters, a blank and nine two-byte letters: the 80th character is the
  // eighth é, so the last word moves to the next line after it.
  std::string word;
  for (int i = 0; i < 9; ++i) word += "\u00e9";
  t.Chat(std::string(70, 'x') + " " + word + "\r");

  const Screen* chat = shots.FirstWith("Sysop CHAT ended");
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->text_dump(3, 4), std::string(70, 'x') + "\n" + std::string(9, '\x82') + "\n");
}

}  // namespace
}  // namespace tempora::test
