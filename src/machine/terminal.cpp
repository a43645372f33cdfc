#define NCURSES_NOMACROS
#include "machine/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "machine/files.h"
#include "machine/ncurses_view.h"
#include "machine/terminal_keyboard.h"
#include "machine/terminal_restore.h"
#include "machine/terminal_rows.h"

namespace tempora {

namespace {

// Set by SIGWINCH, taken by the keyboard before it reads (a signal handler
// can do no more; the signal also ends the clock's poll early).
volatile std::sig_atomic_t gResized = 0;

void OnResize(int) { gResized = 1; }

// Function keys that terminfo names, added to the built-in sequences.
void AddTerminfoKeys(KeyDecoder& decoder) {
  struct Cap {
    const char* name;
    unsigned char scan;
  };
  constexpr Cap caps[] = {{"kcuu1", key::Up},    {"kcud1", key::Down}, {"kcub1", key::Left},
                          {"kcuf1", key::Right}, {"khome", key::Home}, {"kf3", key::F3},
                          {"kf4", key::F4},      {"kf5", key::F5},     {"kf6", key::F6},
                          {"kf7", key::F7},      {"kf8", key::F8},     {"kf9", key::F9},
                          {"kf10", key::F10}};
  for (const Cap& cap : caps) {
    char* s = tigetstr(const_cast<char*>(cap.name));
    // (char*)-1 is terminfo's own answer for a capability that is no string.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
    decoder.AddSequence(s, key::Extended(cap.scan));
  }
}

class NcursesTerminal final : public Terminal {
 public:
  NcursesTerminal(int fd, FILE* out, FILE* in, SCREEN* screen, const termios& saved)
      : fd_(fd), out_(out), in_(in), screen_(screen), saved_(saved), keys_(fd) {
    slot_ = RememberTerminalModes(fd_, saved_);
    AddTerminfoKeys(keys_.Decoder());
    keys_.SetBeforeRead([this] {
      if (gResized == 0) return;
      gResized = 0;
      winsize ws{};
      if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) view_->Resized(ws.ws_row, ws.ws_col);
    });
    view_ = std::make_unique<NcursesView>();
    struct sigaction sa {};
    sa.sa_handler = OnResize;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, &oldWinch_);
  }

  ~NcursesTerminal() override {
    sigaction(SIGWINCH, &oldWinch_, nullptr);
    view_->Suspend();
    // The view vanishes with the terminal's alternate screen; what the door
    // said last (the goodbye, an error notice) stays on the terminal as
    // plain text, so the sysop sees why it ended.
    const std::string last = LastTextRows(view_->Latest());
    view_.reset();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
    ForgetTerminalModes(slot_);
    tcsetattr(fd_, TCSANOW, &saved_);
    // The tty is back in its own modes here, so "\n" ends a line as usual;
    // a hung-up terminal keeps nothing anyway.
    WriteAllOrGiveUp(fd_, last);
    close(fd_);
  }

  ConsoleView& View() override { return *view_; }
  Keyboard& Keys() override { return keys_; }
  void Suspend() override { view_->Suspend(); }
  void Resume() override { view_->Resume(); }
  int Fd() const override { return fd_; }

 private:
  int fd_;
  FILE* out_;
  FILE* in_;
  SCREEN* screen_;
  termios saved_;
  int slot_ = -1;
  TerminalKeyboard keys_;
  std::unique_ptr<NcursesView> view_;
  struct sigaction oldWinch_ {};
};

std::unique_ptr<Terminal> Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return nullptr;
}

// Cells are shown as Unicode: the tty needs a UTF-8 character type.
void UseUtf8() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open(const std::string& ttyPath, std::string* error) {
  const std::string path = ttyPath.empty() ? "/dev/tty" : ttyPath;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(error, path + ": " + std::strerror(errno));
  termios saved{};
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
    close(fd);
    return Fail(error, path + ": not a terminal");
  }
  InstallTerminalGuards();
  UseUtf8();
  FILE* out = fdopen(dup(fd), "w");
  FILE* in = fdopen(dup(fd), "r");
  const char* term = std::getenv("TERM");
  SCREEN* screen = out != nullptr && in != nullptr
                       ? newterm(term != nullptr && *term != 0 ? term : "vt100", out, in)
                       : nullptr;
  if (screen == nullptr) {
    if (out != nullptr) std::fclose(out);
    if (in != nullptr) std::fclose(in);
    tcsetattr(fd, TCSANOW, &saved);
    close(fd);
    return Fail(error, path + ": the terminal type is unknown to ncurses");
  }
  set_term(screen);
  raw();
  noecho();
  nonl();
  leaveok(stdscr, FALSE);
  return std::make_unique<NcursesTerminal>(fd, out, in, screen, saved);
}

}  // namespace tempora
