#pragma once
// A DOOR.SYS caller at the bank's menu, for playing one game in-process: the
// caller's typing is queued with Type(), the game runs with Play() on a
// chance played back from a known sequence, and what the caller received
// since the menu is in Sent(). The exchange file can be read back, also at
// the moment a play first shows on the sysop's screen.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bank.h"
#include "app/exchange_file.h"
#include "app/games/race.h"
#include "app/games/random_source.h"
#include "app/games/slots.h"
#include "bank_at_menu.h"
#include "harness/file_bytes.h"
#include "harness/session.h"
#include "machine/console.h"

namespace tempora::gametest {

namespace fs = std::filesystem;

struct Options {
  bool ansi = true;
  int maxWager = 10;
  int minutesLeft = 45;
  // The door's command line (the configuration file first).
  std::string commandLine = "tempora.cfg";
};

// Watches the sysop's copy of the screen and reads the exchange file the
// moment a play first shows on it. The door writes each text to the local
// screen before it sends it to the caller, so what the watch reads is what
// the file held before the caller could see the play.
class ExchangeWatch final : public ConsoleView {
 public:
  void Watch(fs::path exchange, std::function<bool(const Screen&)> playShown) {
    exchange_ = std::move(exchange);
    playShown_ = std::move(playShown);
  }
  void Refresh(const Screen& screen, int, int, bool) override {
    if (playShown_ && !seen_ && playShown_(screen)) seen_ = test::ReadAll(exchange_);
  }
  // The exchange file's bytes when the play first showed, if it did.
  const std::optional<std::string>& seen() const { return seen_; }

 private:
  fs::path exchange_;
  std::function<bool(const Screen&)> playShown_;
  std::optional<std::string> seen_;
};

inline ExchangeRecord DecodeBytes(const std::string& bytes) {
  EXPECT_EQ(bytes.size(), kExchangeRecordSize);
  ExchangeRecordBytes raw{};
  for (std::size_t i = 0; i < raw.size() && i < bytes.size(); ++i) raw[i] = std::byte(bytes[i]);
  return DecodeExchangeRecord(raw);
}

// A started DOOR.SYS session with the bank ready at its menu: the caller's
// typing is queued with Type(), a game runs with Play(), and what the caller
// received since the menu was drawn is in Sent().
class GameSession {
 public:
  explicit GameSession(Options options = {}) : session_(options.commandLine) {
    const fs::path data = fs::path(TEMPORA_SOURCE_DIR) / "data";
    fs::copy_file(data / "slotmach.ans", session_.dir() / "slotmach.ans");
    fs::copy_file(data / "main.ans", session_.dir() / "main.ans");
    fs::create_directories(session_.dir() / "bbs/nwork");
    std::vector<std::string> doorSys = test::DoorSysLines();
    doorSys[17] = std::to_string(options.minutesLeft * 60);
    doorSys[18] = std::to_string(options.minutesLeft);
    doorSys[19] = options.ansi ? "GR" : "NG";
    doorSys[32] = (session_.dir() / "bbs").string();
    session_.WriteFile("DOOR.SYS", test::CrLfLines(doorSys));
    session_.WriteFile("tempora.cfg", test::ConfigText("DOOR.SYS", "Quill BBS",
                                                       "300," + std::to_string(options.maxWager) +
                                                           ",60,60,S\r\n"));
    // An exchange record that already holds 5 minutes from another door,
    // with every flag bit set.
    std::string record(kExchangeRecordSize, '\x11');
    record[0] = 5;
    record[1] = 0;
    record[33] = '\xff';
    session_.WriteFile("bbs/nwork/doors.tmp", record);

    session_.console.SetView(&watch_);
    const bool ended =
        session_.Run([&](Door& door) { bank_ = banktest::StartBankAtMenu(door, &random_); });
    EXPECT_FALSE(ended) << "the session ended at start-up:\n" << session_.ScreenText();
    sentBeforeGame_ = session_.line.TakeSent().size();
  }
  ~GameSession() { session_.console.SetView(nullptr); }

  void Type(std::string_view bytes) { session_.line.Type(bytes); }
  // The caller hangs up once the door has sent `bytes` since the menu.
  void HangUpAfterSent(std::size_t bytes) {
    session_.line.HangUpAfterSent(sentBeforeGame_ + bytes);
  }
  // The caller hangs up at `time` on the clock's timeline.
  void HangUpAt(double time) { session_.line.HangUpAt(time); }

  // Runs the game with the given chance; false when the session ended in it
  // (a hang-up or a time-out).
  bool Play(void (*game)(Bank&), std::vector<double> chance = {}) {
    if (!bank_) return false;
    random_.Restart(std::move(chance));
    return !session_.Run([&](Door&) { game(*bank_); });
  }

  const std::string& Sent() const { return session_.Sent(); }
  // Writes to the line so far.
  std::size_t SendCount() const { return session_.line.SendCount(); }
  // The caller's screen: everything sent since the menu, on a terminal of
  // its own.
  std::string CallerRows(int first, int last) const {
    Console caller;
    caller.Write(Sent());
    return caller.Cells().text_dump(first, last);
  }

  fs::path ExchangePath() const { return session_.dir() / "bbs/nwork/doors.tmp"; }
  ExchangeRecord Exchange() const { return DecodeBytes(test::ReadAll(ExchangePath())); }

  // Notes the exchange file's bytes once `playShown` holds for the local
  // screen.
  void WatchForPlay(std::function<bool(const Screen&)> playShown) {
    EXPECT_EQ(bank_->door.record.localDisplay, -1) << "the watch needs the local screen";
    watch_.Watch(ExchangePath(), std::move(playShown));
  }
  // The adjustment total of the exchange file when the play first showed.
  std::optional<int> TotalWhenPlayShown() const {
    if (!watch_.seen()) return std::nullopt;
    return DecodeBytes(*watch_.seen()).adjustmentTotal;
  }

  // The sysop's screen, rows first to last.
  std::string ScreenText(int first, int last) const { return session_.ScreenText(first, last); }
  Bank& bank() { return *bank_; }
  test::ManualClock& clock() { return session_.clock; }
  std::size_t Pending() const { return session_.line.Pending(); }
  SequenceRandom& random() { return random_; }

 private:
  ExchangeWatch watch_;  // outlives the console that points at it
  test::Session session_;
  std::unique_ptr<Bank> bank_;
  SequenceRandom random_;
  std::size_t sentBeforeGame_ = 0;
};

inline double Car(int car) { return SequenceRandom::ForIndex(car - 1, kRaceCars); }
inline double Symbol(int symbol) { return SequenceRandom::ForIndex(symbol - 1, kSymbols); }
inline double Digit(int digit) { return SequenceRandom::ForIndex(digit, 10); }

// Cars 1, 2 and 5 take a step each, then car 3 runs alone to the finish.
inline std::vector<double> CarThreeWins() {
  std::vector<double> chance{Car(1), Car(2), Car(5), Car(1)};
  for (int i = 0; i < kRaceFinish - kRaceStart; ++i) chance.push_back(Car(3));
  return chance;
}

}  // namespace tempora::gametest
