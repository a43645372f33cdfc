#pragma once
// The caller on a serial device (/DEVICE=path): opened raw at the speed the
// BBS left it, with RTS/CTS and XON/XOFF flow control, and the carrier taken
// from DCD. ClosePort puts the device's modes back and closes it; the port
// refresh opens it again.
#include <string>

#include "machine/fd_line.h"
#include "machine/terminal_restore.h"

namespace tempora {

class SerialLine final : public FdLine {
 public:
  explicit SerialLine(std::string path) : path_(std::move(path)) {}
  ~SerialLine() override { ClosePort(); }

  int OpenPort() override;
  void ClosePort() override;

 protected:
  bool CarrierPresent() override;

 private:
  std::string path_;
  int fd_ = -1;
  bool modemLines_ = false;  // the device reports DCD (a pty does not)
  RawMode mode_;
};

}  // namespace tempora
