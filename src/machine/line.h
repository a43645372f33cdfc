#pragma once
// The caller's line: the five operations the door relies on, whatever the
// transport (standard input/output, an inherited telnet socket, a serial
// device, or the scripted line of the tests).
#include <string_view>

namespace tempora {

class Line {
 public:
  virtual ~Line() = default;

  // Opens the line. Returns the driver answer: 0x1954 when the line opened,
  // 0 when it could not.
  virtual int OpenPort() = 0;
  // Releases the line; a terminal gets its modes back.
  virtual void ClosePort() = 0;
  // The next received byte (1..255), or 0 when nothing has arrived. Never
  // waits. A received NUL byte is not reported (it reads as "nothing").
  virtual int ReadPortChar() = 0;
  // True once the carrier is gone (EOF, EIO, hang-up, EPIPE, DCD low);
  // false when no port is open.
  virtual bool CarrierDropped() = 0;
  // Sends the bytes in order; resumes short writes; drops the rest once the
  // carrier is lost. With no open port nothing happens.
  virtual void SendPortText(std::string_view bytes) = 0;

  // A caller who accepts no byte of output for `seconds` (stopped reading,
  // or held the line with XOFF) counts as gone: the send gives up and the
  // carrier is lost, so the door's time-outs and its end still run. 0 waits
  // for ever.
  virtual void SetSendTimeout(double seconds) { (void)seconds; }

  // Descriptor to poll for input, or -1 (no descriptor: scripted or closed).
  virtual int PollFd() const { return -1; }
  // True when bytes already read from the descriptor wait in the line's own
  // buffer: a wait must not block on the descriptor then.
  virtual bool HasBufferedInput() const { return false; }
  // The line that carries the bytes: a layer over another line (such as the
  // UTF-8 caller's) answers with the one below it.
  virtual Line& Transport() { return *this; }
};

}  // namespace tempora

namespace tempora {

// Port 0: opens nothing, and every later operation does nothing. The line of
// a LOCAL session.
class NullLine final : public Line {
 public:
  int OpenPort() override { return 0; }
  void ClosePort() override {}
  int ReadPortChar() override { return 0; }
  bool CarrierDropped() override { return false; }
  void SendPortText(std::string_view) override {}
};

}  // namespace tempora
