#pragma once
// The caller on an inherited, connected socket spoken as telnet (/SOCKET=n).
// The descriptor belongs to the BBS: ClosePort keeps it, and the options are
// offered once, on the first OpenPort.
#include "machine/fd_line.h"
#include "machine/telnet_decoder.h"

namespace tempora {

class TelnetLine final : public FdLine {
 public:
  explicit TelnetLine(int socketFd) : fd_(socketFd) {}

  int OpenPort() override;
  void ClosePort() override { Detach(); }

 protected:
  void Received(std::string_view raw, std::string& data) override;
  void Encode(std::string_view bytes, std::string& wire) override {
    TelnetDecoder::Encode(bytes, wire);
  }

 private:
  int fd_;
  bool greeted_ = false;
  TelnetDecoder decoder_;
  std::string replies_;
};

}  // namespace tempora
