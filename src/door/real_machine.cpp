#include "door/real_machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "door/command_line.h"
#include "door/locations.h"
#include "door/shell_process.h"
#include "machine/console.h"
#include "machine/fault.h"
#include "machine/hang_up_signals.h"
#include "machine/keyboard.h"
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

// Standard input and output can carry a caller: both open, and standard
// input a terminal, a socket or a pipe (not /dev/null or a file).
bool StdioIsALine() {
  struct stat in {};
  struct stat out {};
  if (::fstat(STDIN_FILENO, &in) != 0 || ::fstat(STDOUT_FILENO, &out) != 0) return false;
  return ::isatty(STDIN_FILENO) != 0 || S_ISSOCK(in.st_mode) || S_ISFIFO(in.st_mode);
}

// A DOOR32.SYS telnet handle: a connected socket is the caller's line. BBSes
// that hand the caller over as standard input/output write -1 there, or the
// number of a standard descriptor that is no socket; both mean stdio. A
// handle that is no open descriptor at all (a file copied from another
// machine, a socket the BBS did not pass on) leaves the caller on standard
// input/output too, when that is a line; an open descriptor that is no
// connected stream socket is refused, as nothing can tell where the caller
// is.
bool Door32HandleIsStdio(long handle) {
  switch (ClassifyHandle(handle)) {
    case HandleKind::ConnectedStream:
      return false;
    case HandleKind::NotSocket:
      if (handle <= STDERR_FILENO) return true;
      break;
    case HandleKind::NotOpen:
      if (handle < 0) return true;
      if (StdioIsALine()) {
        SysopNote("DOOR32.SYS socket handle " + std::to_string(handle) +
                  " is not open in the door: the caller is taken on standard input/output");
        return true;
      }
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

}  // namespace

struct RealMachine::Parts {
  explicit Parts(const std::string& commandLine) : lines(commandLine) {}
  std::unique_ptr<Terminal> terminal;
  Console console;
  NoKeyboard noKeys;
  RealClock clock;
  RealLines lines;
};

RealMachine::RealMachine(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

RealMachine::~RealMachine() { parts_->console.SetView(nullptr); }

std::unique_ptr<RealMachine> RealMachine::Open(const std::string& commandLine, std::string* error) {
  auto parts = std::make_unique<Parts>(commandLine);
  const std::optional<std::string> consolePath = OptionValue(commandLine, "/CONSOLE=");
  const bool local = HasWord(commandLine, "LOCAL");
  if (local || consolePath) {
    std::string why;
    parts->terminal = Terminal::Open(consolePath.value_or(""), &why);
    if (!parts->terminal) {
      if (local) {
        if (error != nullptr) *error = why;
        return nullptr;
      }
      // Standard error may be the caller's line: the sysop-note path.
      SysopNote("no local console: " + why);
    }
  }
  if (parts->terminal) parts->console.SetView(&parts->terminal->View());
  return std::unique_ptr<RealMachine>(new RealMachine(std::move(parts)));
}

Machine RealMachine::machine(std::string displayFileFallback) {
  Parts& p = *parts_;
  Keyboard& keys = p.terminal ? p.terminal->Keys() : static_cast<Keyboard&>(p.noKeys);
  Machine machine{
      p.lines,         p.console,        keys,
      p.clock,         nullptr,          nullptr,
      HangUpSignalled, ReadRandomDevice, [](std::string_view line) { SysopNote(line); }};
  if (p.terminal) machine.runShell = ShellOnTerminal(*p.terminal, nullptr);
  machine.displayFileFallback = std::move(displayFileFallback);
  return machine;
}

}  // namespace tempora
