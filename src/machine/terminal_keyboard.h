#pragma once
// Keys from a tty descriptor, decoded by KeyDecoder. A partial escape
// sequence is waited for at most the escape time; a tty that has hung up
// stops being polled (PollFd -1) and gives no more keys.
#include <functional>

#include "machine/key_decoder.h"
#include "machine/keyboard.h"

namespace tempora {

class TerminalKeyboard final : public Keyboard {
 public:
  static constexpr int kEscapeTimeMs = 50;

  explicit TerminalKeyboard(int fd) : fd_(fd) {}
  // How long a partial escape sequence waits for the rest of its bytes.
  void SetEscapeTimeMs(int ms) { escapeTimeMs_ = ms; }
  KeyDecoder& Decoder() { return decoder_; }
  // Called before every read; the terminal checks for a resize there.
  void SetBeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }

  std::string ReadKey() override;
  int PollFd() const override { return lost_ ? -1 : fd_; }
  bool HasBufferedInput() const override { return decoder_.HasPending(); }

 private:
  // Reads what is there within `timeoutMs`; false when nothing came.
  bool ReadMore(int timeoutMs);

  int fd_;
  int escapeTimeMs_ = kEscapeTimeMs;
  bool lost_ = false;
  KeyDecoder decoder_;
  std::function<void()> beforeRead_;
};

}  // namespace tempora
