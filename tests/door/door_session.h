#pragma once
// Shared set-up of the door's session tests: a remote DOOR.SYS session in the
// harness, started and ready for a framework prompt.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "harness/session.h"
#include "machine/screen.h"

namespace tempora::test {

#define ESC "\x1b"

// door.cfg naming DOOR.SYS and the sample DOOR.SYS (or the lines given).
inline void WriteRemoteFiles(Session& s, const std::vector<std::string>& doorSys = DoorSysLines()) {
  s.WriteFile("door.cfg", ConfigText("DOOR.SYS"));
  s.WriteFile("DOOR.SYS", CrLfLines(doorSys));
}

// The sample DOOR.SYS with line `number` (1-based) replaced.
inline std::vector<std::string> DoorSysWith(int number, std::string text) {
  std::vector<std::string> lines = DoorSysLines();
  lines.at(static_cast<std::size_t>(number - 1)) = std::move(text);
  return lines;
}

// Starts the door; the test fails when start-up already ended the session.
inline Door& Started(Session& s) {
  Door& door = s.door();
  door.record.doorName = "Tempora";
  door.record.doorVersion = " V1.3";
  const bool ended = s.Run([](Door& d) { d.DoorStartup(); });
  EXPECT_FALSE(ended) << "start-up ended the session";
  return door;
}

// Counts the non-overlapping occurrences of `needle`.
inline int Count(std::string_view haystack, std::string_view needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// The large "ERROR!" of the failure notices: "#" cells in blinking bright
// white on red within rows 8-15, columns 20-67, and nothing else there.
inline bool HasErrorBanner(const Screen& screen) {
  int hashes = 0;
  for (int row = 8; row <= 15; ++row) {
    for (int col = 20; col <= 67; ++col) {
      const Cell& cell = screen.at(row, col);
      if (cell.ch == '#') {
        if (cell.attr != 207) return false;
        ++hashes;
      } else if (cell.ch != ' ') {
        return false;
      }
    }
  }
  return hashes > 40;
}

inline bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// A fixture: the remote session started, its start-up bytes already taken,
// so that what the caller receives is only what the test makes the door send.
class StartedSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRemoteFiles(s);
    Started(s);
    s.line.TakeSent();
  }
  Door& d() { return s.door(); }
  Session s{"door.cfg"};
};

}  // namespace tempora::test

namespace tempora::test {

// Keeps a copy of the console's cells every time the door draws it (before
// each of its timed waits, among others), so a test can look at a notice
// that a later screen replaces.
class ScreenSnapshots final : public ConsoleView {
 public:
  explicit ScreenSnapshots(Console& console) : console_(console) { console_.SetView(this); }
  ~ScreenSnapshots() override { console_.SetView(nullptr); }
  void Refresh(const Screen& screen, int, int, bool) override {
    if (snapshots_.empty() || !(snapshots_.back() == screen)) snapshots_.push_back(screen);
  }
  // The first snapshot whose text holds `text`, or null.
  const Screen* FirstWith(std::string_view text) const {
    for (const Screen& screen : snapshots_) {
      if (screen.text_dump().find(text) != std::string::npos) return &screen;
    }
    return nullptr;
  }
  const std::vector<Screen>& all() const { return snapshots_; }

 private:
  Console& console_;
  std::vector<Screen> snapshots_;
};

}  // namespace tempora::test
