// Entry point: builds the real machine parts for one session and runs it.
//
//   tempora CONFIG [LOCAL] [/FD] [/n] [/SOCKET=n] [/DEVICE=path] [/CONSOLE=tty]
//           [/TIME=route] [/NWORK=dir]
//
// The caller is on standard input/output unless /SOCKET= (an inherited telnet
// socket), /DEVICE= (a serial device) or a DOOR32.SYS telnet handle names
// another line. The local console is shown on the process's own terminal in
// a LOCAL session, on /CONSOLE= in a remote one, and nowhere otherwise.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/setup_check.h"
#include "app/tempora.h"
#include "door/command_line.h"
#include "door/real_machine.h"
#include "machine/door_identity.h"
#include "machine/hang_up_signals.h"
#include "machine/installed_data.h"
#include "machine/process_limits.h"
#include "machine/real_clock.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

constexpr std::string_view kUsage =
    "usage: tempora CONFIG [LOCAL] [/FD] [/n] [/SOCKET=n] [/DEVICE=path] [/CONSOLE=tty]\n"
    "               [/UTF8] [/TIME=route] [/NWORK=dir] [/PACE=bps] [/KEY=NAME|ALIAS]\n"
    "       tempora [CONFIG] LOCAL\n"
    "       tempora --check CONFIG [options]\n"
    "       tempora --help | --version\n"
    "\n"
    "Runs the time bank for the caller a BBS hands over on standard input and\n"
    "output (or the line an option names), with the drop file that line 1 of\n"
    "CONFIG names. The exit status is 0 at every end of a session; failures go\n"
    "to ARCHWY.ERR and, when standard error does not lead to the caller, to\n"
    "standard error too. A word of the command line the door does not know\n"
    "stops it before the session, with exit status 2. --check reads CONFIG,\n"
    "its drop file and the time route as a session would and reports what a\n"
    "session would use and every problem (exit status 1 when one would fail).\n"
    "See tempora(1).\n";

// --help, --version or no arguments at all: what the program is, on standard
// output, instead of a session. True when it answered.
bool AnsweredAbout(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 1 || (argc == 2 && (first == "--help" || first == "-h"))) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return true;
  }
  if (argc == 2 && first == "--version") {
    std::printf("%.*s%.*s\n", static_cast<int>(kDoorName.size()), kDoorName.data(),
                static_cast<int>(kDoorVersion.size()), kDoorVersion.data());
    return true;
  }
  return false;
}

int RunDoor(int argc, char** argv) {
  // Before any file is touched: run as root, the door acts as the owner of
  // the door directory (its current directory), never as root for them.
  if (const std::string refused = TakeDirectoryOwnersIdentity("."); !refused.empty()) {
    std::fprintf(stderr, "tempora: not run as root for the door directory's owner: %s\n",
                 refused.c_str());
    SysopNote("not run as root for the door directory's owner: " + refused);
    return 0;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--check") {
    RealClock clock;
    const auto environment = [](std::string_view name) {
      const char* value = std::getenv(std::string(name).c_str());
      return std::string(value != nullptr ? value : "");
    };
    return CheckSetup({JoinArguments(argc - 1, argv + 1), environment, clock,
                       InstalledDataDir(TEMPORA_DATA_FROM_BIN, TEMPORA_DATA_DIR)},
                      std::cout);
  }
  const std::string commandLine = JoinArguments(argc, argv);
  IgnoreFileSizeSignal();
  // Before any session: whoever started the door sees why it did not run,
  // once on standard error (no caller has been greeted yet), and the logs
  // keep it.
  if (const std::string refusal = CommandLineRefusal(commandLine); !refusal.empty()) {
    std::fprintf(stderr, "tempora: %s\n", refusal.c_str());
    RealClock clock;
    RecordRefusal(refusal, clock);
    return kRefusedExit;
  }

  // The sysop's terminal: the door's own in a LOCAL session (its keyboard is
  // then the caller's), the one named by /CONSOLE= in a remote session.
  std::string error;
  const std::unique_ptr<RealMachine> real = RealMachine::Open(commandLine, &error);
  if (!real) {
    // Whoever started the LOCAL session sees why it did not run.
    std::fprintf(stderr, "tempora: no local console: %s\n", error.c_str());
    return 0;
  }
  RunTempora(real->machine(InstalledDataDir(TEMPORA_DATA_FROM_BIN, TEMPORA_DATA_DIR)), commandLine);
  return 0;
}

// Run before anything else of the program: from .preinit_array, before
// every initialiser of the C++ runtime, the libraries and the door's own
// files, and before main. A BBS may hang up the moment it has started the
// door, and a hang-up signal before the handlers are in place ends the door
// by the signal, with nothing written back. (What comes before this, the
// kernel's end of exec and the C library's own start-up, no program can
// guard; a signal the BBS held blocked until then is taken here.)
void InstallHangUpSignalsFirst(int, char**, char**) { InstallHangUpSignals(); }
[[gnu::used, gnu::section(".preinit_array")]] void (*const kInstallHangUpSignalsFirst)(
    int, char**, char**) = InstallHangUpSignalsFirst;

}  // namespace
}  // namespace tempora

int main(int argc, char** argv) {
  using namespace tempora;
  // Done already from .preinit_array (above); a second call changes nothing,
  // and this one serves where the start-up runs no such section.
  InstallHangUpSignals();
  if (AnsweredAbout(argc, argv)) return 0;
  try {
    return RunDoor(argc, argv);
  } catch (const std::exception& e) {
    // Only what failed before or after the session's own error trap.
    SysopNote(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    SysopNote("unexpected failure");
  }
  // A BBS may take another status for a crashed door.
  return 0;
}
