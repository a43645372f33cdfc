#pragma once
// The sysop at the console of a remote session: a DOOR.SYS caller at a
// continue prompt, local keys scripted, and the caller's screen rebuilt from
// the bytes the door sent.
#include <string>
#include <vector>

#include "door/door.h"
#include "door_session.h"
#include "machine/console.h"
#include "machine/keyboard.h"

namespace tempora::test {

inline std::string Ext(unsigned char scan) { return key::Extended(scan); }

class SysopSession {
 public:
  // Starts at 12:00:05, away from the 30-second status refresh, unless told.
  explicit SysopSession(double startSecondsOfDay = 12 * 3600 + 5,
                        const std::vector<std::string>& doorSys = DoorSysLines()) {
    s.clock.SetTime(startSecondsOfDay);
    WriteRemoteFiles(s, doorSys);
    Started(s);
    startBytes_ = s.Sent().size();
  }

  Door& d() { return s.door(); }

  // The keys pressed at once at a continue prompt that the caller answers
  // with ENTER a second later. True when the session ended.
  bool KeysAtPrompt(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) s.keyboard.Press(k);
    s.line.TypeAfter(1, "\r");
    return s.Run([](Door& door) { door.WaitForEnter(); });
  }

  // Row `row` of the local screen as text, trailing blanks dropped.
  std::string Row(int row) const {
    std::string text = s.console.Cells().text_dump(row, row);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // What the caller's terminal shows: every byte sent, on a console of its own.
  Screen CallerScreen() const {
    Console caller;
    caller.Write(s.Sent());
    return caller.Cells();
  }

  // The bytes sent since start-up.
  std::string SentAfterStart() const { return s.Sent().substr(startBytes_); }

  Session s{"door.cfg"};

 private:
  std::size_t startBytes_ = 0;
};

}  // namespace tempora::test
