#pragma once
// The caller's line of the tests: bytes the caller "types" are queued, at
// once or at given clock times; every byte the door sends is captured; the
// caller hangs up on demand (now, at a clock time, or once the door has sent
// N bytes). PollFd() is -1: the manual clock knows the line instead.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "machine/line.h"

namespace tempora::test {

class ManualClock;

class ScriptedLine final : public Line {
 public:
  // Without a clock, every queued byte counts as arrived.
  explicit ScriptedLine(ManualClock* clock = nullptr) : clock_(clock) {}

  // --- the caller's side ---------------------------------------------------
  void Type(std::string_view bytes);                       // arrives now
  void TypeAt(double time, std::string_view bytes);        // on the clock's timeline
  void TypeAfter(double seconds, std::string_view bytes);  // from the clock's time now
  void HangUp();
  void HangUpAt(double time);
  void HangUpAfterSent(std::size_t bytes);  // once the door has sent this many in all

  // Everything the door has sent, and the same, emptied.
  const std::string& Sent() const { return sent_; }
  // How many sends (writes to the line) the door has made in all.
  std::size_t SendCount() const { return sends_; }
  std::string TakeSent();

  // The answer OpenPort gives (0x1954 unless changed; 0 for a line that fails).
  void SetOpenAnswer(int answer) { openAnswer_ = answer; }
  bool IsOpen() const { return open_; }
  int OpenCount() const { return opens_; }
  int CloseCount() const { return closes_; }
  // Bytes queued that the door has not read yet.
  std::size_t Pending() const { return queue_.size(); }

  // For the manual clock: whether a read or the carrier test has news now,
  // and the timeline time of the next arrival or hang-up.
  bool HasNews();
  std::optional<double> NextEvent() const;
  // The timeline time of a hang-up still to come, if one is scheduled.
  std::optional<double> NextHangUp() const;

  // --- Line ------------------------------------------------------------------
  int OpenPort() override;
  void ClosePort() override;
  int ReadPortChar() override;
  bool CarrierDropped() override;
  void SendPortText(std::string_view bytes) override;

 private:
  struct Arrival {
    double time;
    unsigned char byte;
  };
  double ClockTime() const;
  bool HungUp() const;

  ManualClock* clock_;
  std::deque<Arrival> queue_;
  std::string sent_;
  std::size_t totalSent_ = 0;
  std::size_t sends_ = 0;
  std::optional<double> hangUpTime_;
  std::optional<std::size_t> hangUpAfterSent_;
  bool hungUp_ = false;
  bool open_ = false;
  int openAnswer_ = 0x1954;
  int opens_ = 0;
  int closes_ = 0;
};

}  // namespace tempora::test
