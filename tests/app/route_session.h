#pragma once
// A started bank session for the time-route tests: a caller on the
// scripted line, a drop file laid out as a test wants it, the bank at its
// menu; options run one at a time with the games' chance given.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bank.h"
#include "app/games/random_source.h"
#include "bank_at_menu.h"
#include "dropfile/text_lines.h"
#include "harness/session.h"

namespace tempora::routetest {

namespace fs = std::filesystem;

inline double Digit(int digit) { return SequenceRandom::ForIndex(digit, 10); }

// The number draw's chance for a guess of 1234: all four digits drawn, or
// none.
inline const std::vector<double> kFourMatches{Digit(1), Digit(2), Digit(3), Digit(4)};
inline const std::vector<double> kNoMatch{Digit(9), Digit(9), Digit(9), Digit(9)};

// The node the BBS prepared: DOOR.SYS by default (the harness caller, with
// its BBS main and GEN directories <dir>/bbs, which has no nwork directory
// unless a test makes one), or another drop file's bytes.
struct Node {
  std::string dropFile = "DOOR.SYS";  // configuration line 1
  std::vector<std::string> doorSys;
  std::string lineEnd = "\r\n";
  std::optional<std::string> dropFileBytes;  // written as they are, instead of doorSys
};

class RouteSession {
 public:
  explicit RouteSession(const std::string& commandLine,
                        const std::function<void(test::Session&, Node&)>& prepare = nullptr)
      : s(commandLine) {
    fs::create_directories(s.dir() / "bbs");
    Node node;
    node.doorSys = test::DoorSysLines();
    node.doorSys[32] = (s.dir() / "bbs").string();
    node.doorSys[33] = (s.dir() / "bbs").string();
    if (prepare) prepare(s, node);
    s.WriteFile(node.dropFile, node.dropFileBytes.value_or(JoinLines(node.doorSys, node.lineEnd)));
    s.WriteFile("door.cfg", test::ConfigText(node.dropFile));
    const fs::path data = fs::path(TEMPORA_SOURCE_DIR) / "data";
    fs::copy_file(data / "main.ans", s.dir() / "main.ans");
    started = !s.Run([&](Door& door) { bank = banktest::StartBankAtMenu(door, &random); });
  }

  // Runs one option with the caller's keys `typed` and the games' chance;
  // false when the session ended in it. What the caller received in it is
  // in `sent`.
  bool Option(void (*option)(Bank&), std::string_view typed, std::vector<double> chance = {}) {
    s.line.TakeSent();
    s.line.Type(typed);
    random.Restart(std::move(chance));
    bank->TakeTimeLeftSnapshot();  // as the menu prompt takes it
    // Under the bank's error trap, as the program runs its options.
    const bool ended = s.Run([&](Door& door) { door.Trap(0, [&] { option(*bank); }); });
    sent = s.line.TakeSent();
    return !ended;
  }

  // The caller quits (the drop file is written back).
  void Quit() {
    s.Run([&](Door&) { bank->ExitProgram(); });
  }

  test::Session s;
  std::unique_ptr<Bank> bank;
  SequenceRandom random;
  bool started = false;
  std::string sent;
};

// One option and what it must leave: the session total after it, or the
// refusal it must show (the total then unchanged).
struct Step {
  const char* name;
  void (*option)(Bank&);
  std::string typed;
  std::vector<double> chance;
  int totalAfter;
  std::string refusal;
};

// Runs `steps` in order on `run`, checking each one's total and refusal,
// then `check` with the total after it.
inline void RunSteps(RouteSession& run, const std::vector<Step>& steps,
                     const std::function<void(int total)>& check) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(run.Option(step.option, step.typed, step.chance)) << run.s.ScreenText();
    EXPECT_EQ(run.bank->ReportedAdjustment, step.totalAfter)
        << banktest::Visible(run.sent) << run.s.ScreenText();
    if (!step.refusal.empty()) {
      EXPECT_NE(
          run.sent.find(banktest::Row(20) + banktest::kRed + step.refusal + banktest::Row(22)),
          std::string::npos)
          << banktest::Visible(run.sent);
    }
    check(step.totalAfter);
  }
}

}  // namespace tempora::routetest
