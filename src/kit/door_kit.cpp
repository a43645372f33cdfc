#include "kit/door_kit.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "door/command_line.h"
#include "door/door.h"
#include "door/real_machine.h"
#include "door/sysop_keys.h"
#include "machine/door_identity.h"
#include "machine/fault.h"
#include "machine/hang_up_signals.h"
#include "machine/process_limits.h"
#include "machine/sysop_note.h"

namespace tempora::kit {
namespace {

// Light grey on black: the colour of a text with no codes.
constexpr TextStyle kPlainText{.fore = 7, .back = 0, .codes = 1};

}  // namespace

Caller Session::caller() const {
  const SessionRecord& record = door_->record;
  return Caller{.name = record.userName,
                .alias = record.alias,
                .city = record.city,
                .securityLevel = record.securityLevel,
                .node = record.nodeNumber,
                .ansi = record.ansiActive != 0,
                .local = door_->framework.startedLocal,
                .bbsName = record.bbsName};
}

std::string Session::settings() const { return door_->configTail; }

void Session::Print(std::string_view text) { door_->display.PutText(text, kPlainText); }

void Session::PrintLine(std::string_view text) {
  if (text.empty()) {
    door_->display.NewLines(1);
    return;
  }
  TextStyle style = kPlainText;
  style.lineEnd = 1;
  door_->display.PutText(text, style);
}

void Session::ClearScreen() { door_->display.ClearScreen(0); }

std::string Session::ReadLine(const ReadOptions& options) {
  return door_->InputLine(
      {.maxLength = options.maxLength, .echo = options.echo, .prompt = options.prompt});
}

std::string Session::ReadKey() {
  // The line stays where it is: a key is no line of its own.
  door_->framework.keepLineOpen = true;
  return door_->InputLine({.maxLength = 1, .returnAtMax = true, .echo = false});
}

void Session::ShowFile(std::string_view path) { door_->ShowTextFile(path); }

int Session::MinutesLeft() {
  door_->display.UpdateTime();
  return door_->record.minutesLeft;
}

void Session::AdjustTime(int minutes) {
  // The sysop's adjustment counts against the caller: more minutes are a
  // smaller adjustment.
  SessionRecord& record = door_->record;
  record.sysopTimeAdjust = SysopAdjusted(record.sysopTimeAdjust - minutes);
  door_->display.UpdateTime();
  door_->display.RefreshStatus();
}

void Session::End() { door_->EndSession('Y'); }

int RunDoor(Door& door, const DoorInfo& info, const SessionBody& body) {
  door.record.doorName = info.name;
  door.record.doorVersion = info.version;
  if (!info.displayFileDir.empty()) {
    door.machine().displayFileFallback = std::string(info.displayFileDir);
  }
  try {
    door.DoorStartup();
    // A failure of the door's own code ends the session through the error
    // report, as one of the framework's does.
    door.Trap(0, [&] {
      Session session(door);
      body(session);
      session.End();
    });
  } catch (const SessionEnd& end) {
    return end.exitCode;
  }
  return 0;
}

int RunDoor(int argc, char** argv, const DoorInfo& info, const SessionBody& body) {
  // First of all: a BBS may hang up on the door at any moment from here on.
  InstallHangUpSignals();
  IgnoreFileSizeSignal();
  try {
    // Before any file is touched: run as root, the door acts as the owner
    // of the door directory (its current directory), never as root for them.
    if (const std::string refused = TakeDirectoryOwnersIdentity("."); !refused.empty()) {
      std::fprintf(stderr, "%.*s: not run as root for the door directory's owner: %s\n",
                   static_cast<int>(info.name.size()), info.name.data(), refused.c_str());
      SysopNote("not run as root for the door directory's owner: " + refused);
      return 0;
    }
    const std::string commandLine = JoinArguments(argc, argv);
    std::string error;
    const std::unique_ptr<RealMachine> real = RealMachine::Open(commandLine, &error);
    if (!real) {
      // A LOCAL session's caller is the sysop at the door's own terminal.
      std::fprintf(stderr, "%.*s: no local console: %s\n", static_cast<int>(info.name.size()),
                   info.name.data(), error.c_str());
      return 0;
    }
    Door door(real->machine(std::string(info.displayFileDir)), commandLine);
    return RunDoor(door, info, body);
  } catch (const std::exception& e) {
    // Only what failed before or after the session's own error trap.
    SysopNote(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    SysopNote("unexpected failure");
  }
  // A BBS may take another status for a crashed door.
  return 0;
}

}  // namespace tempora::kit
