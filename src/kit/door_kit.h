#pragma once
// The door kit: what a door needs to run one caller's session on the Tempora
// framework, in one header. A door is a function of a Session; RunDoor starts
// the session from the program's arguments (configuration file, drop file,
// caller's line, sysop's console), runs the function, and ends the session:
// goodbye, drop file written back, line released.
//
//   int main(int argc, char** argv) {
//     return tempora::kit::RunDoor(argc, argv, {.name = "Hello", .version = " 1.0"},
//                                  [](tempora::kit::Session& s) {
//                                    s.PrintLine("Hello, {" + s.caller().name + "{!");
//                                    s.ReadLine({.maxLength = 20, .prompt = "Your word: "});
//                                  });
//   }
//
// This header is the kit's stable surface (docs/door-kit.md says what that
// promises). The framework's own headers are installed beside it for doors
// that need more; they carry no such promise.
#include <functional>
#include <string>
#include <string_view>

namespace tempora {
class Door;
struct Machine;
}  // namespace tempora

namespace tempora::kit {

// The kit's version: releases with the same major number keep this header's
// source and the shared library's binary interface.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;

// What the door says about itself: shown in the goodbye texts and written
// into the drop files that carry a door name.
struct DoorInfo {
  std::string_view name;
  std::string_view version = {};  // as it follows the name, such as " 1.0"
  // Where display files missing from the door's directory are looked for
  // next (its installed share directory); empty: nowhere.
  std::string_view displayFileDir = {};
};

// The caller, as the drop file describes them.
struct Caller {
  std::string name;   // the user name the BBS knows the caller by
  std::string alias;  // empty when the drop file has none
  std::string city;
  long securityLevel = 0;
  int node = 0;
  bool ansi = false;    // the caller's terminal shows ANSI colour
  bool local = false;   // a LOCAL session: the caller is the sysop at the console
  std::string bbsName;  // the BBS that started the door
};

struct ReadOptions {
  int maxLength = 0;             // 0: no limit
  std::string_view prompt = {};  // shown first, with its colour codes
  bool echo = true;              // the typed keys are shown
};

// One caller's session: valid inside the function RunDoor runs.
class Session {
 public:
  // A session over a door that has started up (tests and doors built on the
  // framework's own headers make one).
  explicit Session(Door& door) : door_(&door) {}

  // The caller of this session.
  Caller caller() const;
  // What follows the framework's four lines in the configuration file (the
  // door's own settings), as it stands there.
  std::string settings() const;

  // Text to the caller and the sysop's console, with the colour codes: a
  // marker character around a span colours it: "~" bright blue, "`" bright
  // green, "@" bright cyan, "^" bright red, "|" bright magenta, "{" yellow,
  // "}" bright white; a "*" before the first marker makes the colours normal
  // intensity, a "%" makes them blink. The rest of the text is light grey.
  // Plain callers get the text without the codes. Print leaves the cursor
  // after the text; PrintLine ends the line.
  void Print(std::string_view text);
  void PrintLine(std::string_view text);
  void ClearScreen();

  // A line up to Enter, with the session's watchdogs running (inactivity,
  // time left, carrier) and the sysop's keys working. Ends the session,
  // never returning, when a watchdog fires.
  std::string ReadLine(const ReadOptions& options = {});
  // One printable key, not shown; empty for Enter. Watchdogs as ReadLine.
  std::string ReadKey();

  // A display file (ANSI or plain text) from the door's directory, else
  // from DoorInfo::displayFileDir, sent as it is: one with cursor movement
  // as a whole screen, any other in pages with the framework's continue
  // prompt. A missing one shows "File not found!" and returns.
  void ShowFile(std::string_view path);

  // Minutes the caller has left, as of now.
  int MinutesLeft();
  // Gives the caller `minutes` more (fewer when negative); the BBS gets the
  // new figure in the written-back drop file.
  void AdjustTime(int minutes);

  // Ends the session now, with the goodbye texts and the drop file written
  // back. Never returns. Returning from the door's function does the same.
  [[noreturn]] void End();

  // The framework's door under this session, for doors that use the
  // framework's own headers too.
  Door& door() { return *door_; }

 private:
  Door* door_;
};

using SessionBody = std::function<void(Session&)>;

// The whole program for one caller: the real machine from `argv` (the
// arguments are the framework's command line: CONFIG [LOCAL] [/SOCKET=n]
// [/DEVICE=path] [/CONSOLE=tty] [/UTF8] ...), start-up, `body`, the end.
// Returns the exit code for main (0 at every end of a session).
int RunDoor(int argc, char** argv, const DoorInfo& info, const SessionBody& body);

// The same on a door already made over its machine: tests run a door
// in-process this way (tests/harness), with a scripted caller and clock.
int RunDoor(Door& door, const DoorInfo& info, const SessionBody& body);

}  // namespace tempora::kit
