#pragma once
// An in-process door session for tests: a scripted caller line, a scripted
// sysop keyboard and a manual clock make the Machine; the session runs in a
// temporary directory of its own (the door's files are in the current
// directory), the SessionEnd that every end throws is caught, and the test
// reads back the bytes sent, the console and the files left behind.
//
//   Session s("door.cfg");
//   s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
//   s.WriteFile("DOOR.SYS", DoorSysText());
//   s.line.TypeAfter(5, "q");
//   s.RunProgram();               // or s.Run([](Door& d) { d.DoorStartup(); ... });
//   EXPECT_EQ(s.ReadFile("DOOR.SYS"), ...);
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "harness/manual_clock.h"
#include "harness/scripted_keyboard.h"
#include "harness/scripted_line.h"
#include "harness/temp_dir.h"
#include "machine/console.h"

namespace tempora::test {

// Makes `dir` the current directory until the object goes.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::filesystem::path& dir);
  ~ScopedChdir();
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::filesystem::path previous_;
};

class Session {
 public:
  explicit Session(std::string commandLine = "door.cfg");
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ManualClock clock;
  ScriptedLine line{&clock};
  ScriptedKeyboard keyboard{&clock};
  Console console;
  // When set, a hang-up signal "arrives" at this clock time: the door's
  // hungUp answers true from then on (a LOCAL session ends on it).
  std::optional<double> hungUpAt;
  // What the door told the sysop through Machine::failureNote, in order.
  std::vector<std::string> failureNotes;
  // The door's environment (the process's own is never read).
  std::map<std::string, std::string, std::less<>> environment;
  // Where missing display files are looked for next (none by default).
  std::string displayFileFallback;
  // Where the door runs (its current directory, which holds its own files)
  // when not the session's directory: the one directory several nodes
  // share.
  std::filesystem::path runIn;

  // --- files in the session's directory ------------------------------------
  const std::filesystem::path& dir() const { return dir_.path(); }
  void WriteFile(std::string_view name, std::string_view bytes) const;
  // The file's bytes, or nullopt when it does not exist.
  std::optional<std::string> ReadFile(std::string_view name) const;
  bool HasFile(std::string_view name) const;
  // ARCHWY.ERR as its lines (CR LF removed); empty when there is none.
  std::vector<std::string> ErrorLog() const;

  // --- running --------------------------------------------------------------
  // The door of this session, made on first use from the parts above.
  Door& door();
  // Runs `body` with the door in the session's directory. True when a
  // SessionEnd ended it (the session is over), false when `body` returned.
  bool Run(const std::function<void(Door&)>& body);
  // The whole program, as main runs it; returns its exit code.
  int RunProgram();

  // --- results --------------------------------------------------------------
  bool ended() const { return ended_; }
  const std::string& Sent() const { return line.Sent(); }
  // Rows of the console as text (Screen::text_dump).
  std::string ScreenText(int first = 1, int last = kScreenRows) const;
  // How often the door asked for its line, and the record it showed then.
  int LineSelections() const { return selections_; }
  const std::optional<SessionRecord>& SelectedFor() const { return selectedFor_; }

 private:
  class Lines;
  Machine MakeMachine();

  std::string commandLine_;
  TempDir dir_;
  std::unique_ptr<Lines> lines_;
  std::unique_ptr<Door> door_;
  bool ended_ = false;
  int selections_ = 0;
  std::optional<SessionRecord> selectedFor_;
};

// --- sample files -------------------------------------------------------------

// A configuration file: the four framework lines and then `tail` (the bank's
// five settings by default). Lines end in CR LF.
std::string ConfigText(std::string_view dropFilePath, std::string_view bbsName = "Quill BBS",
                       std::string_view tail = "300\r\n10\r\n60\r\n60\r\nS\r\n");

// The 52 lines of a DOOR.SYS for a remote ANSI caller on COM1 at 38400,
// 45 minutes left, logged on at 11:50 (the harness clock starts at 12:00).
std::vector<std::string> DoorSysLines();
// Lines joined with CR LF after each.
std::string CrLfLines(const std::vector<std::string>& lines);
inline std::string DoorSysText() { return CrLfLines(DoorSysLines()); }

}  // namespace tempora::test
