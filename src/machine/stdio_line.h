#pragma once
// The caller on standard input and output: a pty from the BBS, a modem tty
// from a getty, or a socket or pipe handed over as stdio. A terminal is put
// in raw mode at the first OpenPort and stays raw until the line goes: the
// port refresh (ClosePort, OpenPort) changes nothing on it. The modes it was
// found in come back once, on destruction, on exit() and on a fatal signal.
// The descriptors stay open throughout.
#include "machine/fd_line.h"
#include "machine/terminal_restore.h"

namespace tempora {

class StdioLine final : public FdLine {
 public:
  // The descriptors default to 0 and 1; tests pass a pty's.
  explicit StdioLine(int inFd = 0, int outFd = 1) : inFd_(inFd), outFd_(outFd) {}
  ~StdioLine() override;

  int OpenPort() override;
  void ClosePort() override;

 private:
  int inFd_, outFd_;
  RawMode inMode_, outMode_;
};

}  // namespace tempora
