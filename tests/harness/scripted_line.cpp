#include "harness/scripted_line.h"

#include <algorithm>

#include "harness/manual_clock.h"

namespace tempora::test {

double ScriptedLine::ClockTime() const { return clock_ != nullptr ? clock_->Time() : 0.0; }

void ScriptedLine::Type(std::string_view bytes) { TypeAt(ClockTime(), bytes); }

void ScriptedLine::TypeAfter(double seconds, std::string_view bytes) {
  TypeAt(ClockTime() + seconds, bytes);
}

void ScriptedLine::TypeAt(double time, std::string_view bytes) {
  // Kept in arrival order; bytes of the same time stay in the order given.
  auto at = std::upper_bound(queue_.begin(), queue_.end(), time,
                             [](double t, const Arrival& a) { return t < a.time; });
  for (char c : bytes) {
    at = queue_.insert(at, Arrival{time, static_cast<unsigned char>(c)});
    ++at;
  }
}

void ScriptedLine::HangUp() { hungUp_ = true; }
void ScriptedLine::HangUpAt(double time) { hangUpTime_ = time; }
void ScriptedLine::HangUpAfterSent(std::size_t bytes) {
  hangUpAfterSent_ = bytes;
  if (totalSent_ >= bytes) hungUp_ = true;
}

std::string ScriptedLine::TakeSent() {
  std::string out;
  out.swap(sent_);
  return out;
}

bool ScriptedLine::HungUp() const {
  return hungUp_ || (hangUpTime_ && ClockTime() >= *hangUpTime_);
}

bool ScriptedLine::HasNews() {
  if (!open_) return false;
  return HungUp() || (!queue_.empty() && queue_.front().time <= ClockTime());
}

std::optional<double> ScriptedLine::NextEvent() const {
  if (!open_) return std::nullopt;
  std::optional<double> next;
  if (!queue_.empty()) next = queue_.front().time;
  if (hangUpTime_ && !hungUp_) next = next ? std::min(*next, *hangUpTime_) : *hangUpTime_;
  return next;
}

std::optional<double> ScriptedLine::NextHangUp() const {
  if (!open_ || hungUp_ || !hangUpTime_) return std::nullopt;
  return hangUpTime_;
}

int ScriptedLine::OpenPort() {
  ++opens_;
  open_ = openAnswer_ == 0x1954;
  return openAnswer_;
}

void ScriptedLine::ClosePort() {
  ++closes_;
  open_ = false;
}

int ScriptedLine::ReadPortChar() {
  if (!open_ || HungUp() || queue_.empty() || queue_.front().time > ClockTime()) return 0;
  const unsigned char byte = queue_.front().byte;
  queue_.pop_front();
  return byte;  // a NUL reads as nothing, as on the real lines
}

bool ScriptedLine::CarrierDropped() { return open_ && HungUp(); }

void ScriptedLine::SendPortText(std::string_view bytes) {
  // The clock stands still during a send, so only the count can hang up in
  // its middle: the bytes up to it go, the rest are lost.
  if (!open_ || HungUp()) return;
  ++sends_;
  if (hangUpAfterSent_) bytes = bytes.substr(0, *hangUpAfterSent_ - totalSent_);
  sent_ += bytes;
  totalSent_ += bytes.size();
  if (hangUpAfterSent_ && totalSent_ >= *hangUpAfterSent_) hungUp_ = true;
}

}  // namespace tempora::test
