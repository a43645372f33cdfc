// Entry point: builds the real machine parts for one session and runs it.
//
//   tempora CONFIG [LOCAL] [/FD] [/n] [/SOCKET=n] [/DEVICE=path] [/CONSOLE=tty]
//           [/TIME=route] [/NWORK=dir]
//
// The caller is on standard input/output unless /SOCKET= (an inherited telnet
// socket), /DEVICE= (a serial device) or a DOOR32.SYS telnet handle names
// another line. The local console is shown on the process's own terminal in
// a LOCAL session, on /CONSOLE= in a remote one, and nowhere otherwise.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/tempora.h"
#include "door/command_line.h"
#include "door/locations.h"
#include "door/shell_process.h"
#include "machine/console.h"
#include "machine/door_identity.h"
#include "machine/fault.h"
#include "machine/hang_up_signals.h"
#include "machine/installed_data.h"
#include "machine/keyboard.h"
#include "machine/process_limits.h"
#include "machine/random_device.h"
#include "machine/real_clock.h"
#include "machine/serial_line.h"
#include "machine/socket_handle.h"
#include "machine/stdio_line.h"
#include "machine/sysop_note.h"
#include "machine/telnet_line.h"
#include "machine/terminal.h"

namespace tempora {
namespace {

// A descriptor number, or -1 when the text is not one.
int DescriptorNumber(std::string_view text) {
  int fd = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  return error == std::errc() && end == text.data() + text.size() && fd >= 0 ? fd : -1;
}

constexpr int kDeviceUnavailable = 68;

// A drop file's socket handle that cannot carry the caller: the sysop reads
// why in the error log rather than watching the door end without a word.
[[noreturn]] void RefuseHandle(std::string_view file, long handle) {
  throw Fault(kDeviceUnavailable, loc::kPort,
              std::string(file) + " socket handle " + std::to_string(handle) +
                  " is not a connected stream socket");
}

// A DOOR32.SYS telnet handle: a connected socket is the caller's line. BBSes
// that hand the caller over as standard input/output write -1 there, or the
// number of a standard descriptor that is no socket; both mean stdio.
bool Door32HandleIsStdio(long handle) {
  switch (ClassifyHandle(handle)) {
    case HandleKind::ConnectedStream:
      return false;
    case HandleKind::NotSocket:
      if (handle <= STDERR_FILENO) return true;
      break;
    case HandleKind::NotOpen:
      if (handle < 0) return true;
      break;
    case HandleKind::OtherSocket:
      break;
  }
  RefuseHandle("DOOR32.SYS", handle);
}

// Picks the caller's line once the drop file is read: the command line's
// options first, then a DOOR32.SYS telnet handle that really is a socket,
// else standard input/output.
class RealLines final : public LineProvider {
 public:
  explicit RealLines(const std::string& commandLine)
      : socket_(OptionValue(commandLine, "/SOCKET=")),
        device_(OptionValue(commandLine, "/DEVICE=")) {}

  Line& Select(const SessionRecord& record) override {
    if (socket_) {
      line_ = std::make_unique<TelnetLine>(DescriptorNumber(*socket_));
    } else if (device_) {
      line_ = std::make_unique<SerialLine>(*device_);
    } else if (record.dropFileKind == DropFileKind::Door32Sys &&
               record.door32.commType == static_cast<std::int16_t>(Door32CommType::Telnet) &&
               !Door32HandleIsStdio(record.door32.commHandle)) {
      line_ = std::make_unique<TelnetLine>(static_cast<int>(record.door32.commHandle));
    } else if (record.dropFileKind == DropFileKind::BbsdevDrp &&
               record.bbsdev.commType == "socket") {
      // BBSDEV.DRP's socket carries the caller's bytes as they are: no telnet.
      const int fd = DescriptorNumber(record.bbsdev.commParams);
      if (ClassifyHandle(fd) != HandleKind::ConnectedStream) RefuseHandle("BBSDEV.DRP", fd);
      line_ = std::make_unique<StdioLine>(fd, fd);
    } else {
      line_ = std::make_unique<StdioLine>();
    }
    return *line_;
  }

 private:
  std::optional<std::string> socket_;
  std::optional<std::string> device_;
  std::unique_ptr<Line> line_;
};

constexpr std::string_view kUsage =
    "usage: tempora CONFIG [LOCAL] [/FD] [/n] [/SOCKET=n] [/DEVICE=path] [/CONSOLE=tty]\n"
    "               [/UTF8] [/TIME=route] [/NWORK=dir] [/PACE=bps] [/KEY=NAME|ALIAS]\n"
    "       tempora [CONFIG] LOCAL\n"
    "       tempora --help | --version\n"
    "\n"
    "Runs the time bank for the caller a BBS hands over on standard input and\n"
    "output (or the line an option names), with the drop file that line 1 of\n"
    "CONFIG names. The exit status is 0 at every end of a session; failures go\n"
    "to ARCHWY.ERR and, when standard error does not lead to the caller, to\n"
    "standard error too. A word of the command line the door does not know\n"
    "stops it before the session, with exit status 2. See tempora(1).\n";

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
  std::unique_ptr<Terminal> terminal;
  const std::optional<std::string> consolePath = OptionValue(commandLine, "/CONSOLE=");
  if (HasWord(commandLine, "LOCAL") || consolePath) {
    std::string error;
    terminal = Terminal::Open(consolePath.value_or(""), &error);
    if (!terminal) {
      // A LOCAL session's caller is the sysop at that terminal: without it
      // nobody could answer, and the session would only wait for its
      // time-out. A remote session goes on without a sysop console; its
      // standard error may be the caller's line, so the note takes the
      // sysop-note path.
      if (HasWord(commandLine, "LOCAL")) {
        std::fprintf(stderr, "tempora: no local console: %s\n", error.c_str());
        return 0;
      }
      SysopNote("no local console: " + error);
    }
  }

  Console console;
  NoKeyboard noKeys;
  if (terminal) console.SetView(&terminal->View());
  RealClock clock;
  RealLines lines(commandLine);
  Keyboard& keys = terminal ? terminal->Keys() : noKeys;
  // Failures go to the log, and to standard error when it does not lead to
  // the caller.
  Machine machine{
      lines,           console,          keys,
      clock,           nullptr,          nullptr,
      HangUpSignalled, ReadRandomDevice, [](std::string_view line) { SysopNote(line); }};
  if (terminal) machine.runShell = ShellOnTerminal(*terminal, nullptr);
  machine.displayFileFallback = InstalledDataDir(TEMPORA_DATA_FROM_BIN, TEMPORA_DATA_DIR);

  RunTempora(std::move(machine), commandLine);
  console.SetView(nullptr);
  return 0;
}

}  // namespace
}  // namespace tempora

int main(int argc, char** argv) {
  using namespace tempora;
  // First of all: a BBS may hang up on the door at any moment from here on.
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
