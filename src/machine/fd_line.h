#pragma once
// What the descriptor-backed lines share: reads that never wait (poll with
// no time-out, then one read), sends that resume short writes, and the
// carrier flag raised once by EOF, EIO, a hang-up or EPIPE, or by a caller
// who accepts no output for the send time-out. The transports
// below add their own opening, decoding and carrier test.
//
// ReadPortChar reads the descriptor whenever its buffer is empty and skips
// NUL bytes, so a 0 answer always means nothing is buffered: a wait on
// PollFd() after it cannot sleep on bytes already taken in.
#include <string>
#include <string_view>

#include "machine/files.h"
#include "machine/line.h"

namespace tempora {

class FdLine : public Line {
 public:
  int ReadPortChar() override;
  bool CarrierDropped() override;
  void SendPortText(std::string_view bytes) override;
  // The descriptor to wait on; -1 when closed or once the carrier is gone
  // (a hung-up descriptor would wake every wait at once).
  int PollFd() const override { return open_ && !carrierLost_ ? inFd_ : -1; }
  bool HasBufferedInput() const override;
  void SetSendTimeout(double seconds) override { sendTimeout_ = seconds; }

 protected:
  // Called by OpenPort of the transports.
  void Attach(int inFd, int outFd);
  void Detach() {
    open_ = false;
    ownOut_ = UniqueFd();
  }
  bool IsOpen() const { return open_; }
  // Raw bytes to the descriptor, no encoding; false once the carrier is lost.
  bool WriteRaw(std::string_view bytes);

  // Turns what was read into line data appended to `data` (telnet removes
  // its commands here). The default keeps every byte.
  virtual void Received(std::string_view raw, std::string& data) { data.append(raw); }
  // Turns the door's bytes into what goes on the wire.
  virtual void Encode(std::string_view bytes, std::string& wire) { wire.append(bytes); }
  // The transport's own carrier test (the serial line's DCD); true = present.
  virtual bool CarrierPresent() { return true; }

 private:
  void Fill();
  bool HangUpSeen();
  void ChooseSendRoute(int outFd);

  int inFd_ = -1;
  int outFd_ = -1;
  bool open_ = false;
  bool carrierLost_ = false;
  double sendTimeout_ = 0;
  // How a send keeps from blocking (ChooseSendRoute): the output's own
  // non-blocking open file, MSG_DONTWAIT on a socket, or else the flag set
  // around each send.
  UniqueFd ownOut_;
  int sendFd_ = -1;
  bool socketOut_ = false;
  std::string buffer_;
  std::size_t next_ = 0;
  std::string wire_;
};

}  // namespace tempora
