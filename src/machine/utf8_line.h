#pragma once
// The caller's line for a UTF-8 terminal: a layer over the real line that
// sends the door's CP437 output as UTF-8 and reads the caller's UTF-8 as
// CP437 bytes. Everything above it (field lengths, wrapping, the display
// files' blocks) keeps counting one byte per character.
#include "machine/caller_utf8.h"
#include "machine/line.h"

namespace tempora {

class Utf8Line final : public Line {
 public:
  explicit Utf8Line(Line& inner) : inner_(inner) {}

  int OpenPort() override { return inner_.OpenPort(); }
  void ClosePort() override { inner_.ClosePort(); }
  // The next whole character that has a CP437 form; 0 while none has
  // arrived complete (the start of one waits here for its remaining bytes).
  int ReadPortChar() override;
  bool CarrierDropped() override { return inner_.CarrierDropped(); }
  void SendPortText(std::string_view bytes) override;

  int PollFd() const override { return inner_.PollFd(); }
  bool HasBufferedInput() const override { return inner_.HasBufferedInput(); }
  void SetSendTimeout(double seconds) override { inner_.SetSendTimeout(seconds); }
  Line& Transport() override { return inner_.Transport(); }

 private:
  Line& inner_;
  Utf8OutputEncoder encoder_;
  Utf8InputDecoder decoder_;
  std::string wire_;
};

}  // namespace tempora
