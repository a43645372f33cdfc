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
#include "harness/session.h"

namespace tempora::routetest {

namespace fs = std::filesystem;

inline double Digit(int digit) { return SequenceRandom::ForIndex(digit, 10); }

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
    s.WriteFile(node.dropFile,
                node.dropFileBytes.value_or(test::EndedLines(node.doorSys, node.lineEnd)));
    s.WriteFile("door.cfg", test::ConfigText(node.dropFile));
    const fs::path data = fs::path(TEMPORA_SOURCE_DIR) / "data";
    fs::copy_file(data / "main.ans", s.dir() / "main.ans");
    started = !s.Run([&](Door& door) { bank = banktest::StartBankAtMenu(door); });
  }

  // Runs one option with the caller's keys `typed` and the games' chance;
  // false when the session ended in it. What the caller received in it is
  // in `sent`.
  bool Option(void (*option)(Bank&), std::string_view typed, std::vector<double> chance = {}) {
    s.line.TakeSent();
    s.line.Type(typed);
    random = std::make_unique<SequenceRandom>(std::move(chance));
    bank->randomOverride = random.get();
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
  std::unique_ptr<SequenceRandom> random;
  bool started = false;
  std::string sent;
};

}  // namespace tempora::routetest
