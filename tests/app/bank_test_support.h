#pragma once
// Bank sessions for the tests: a DOOR.SYS caller whose BBS main directory is
// the session's own (so doors.tmp lands in <dir>/nwork), the bank's display
// files beside the door, an account file seeded when a test needs one, and
// readers for what the session left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/account_record.h"
#include "app/exchange_file.h"
#include "harness/session.h"

namespace tempora::banktest {

#define ESC "\x1b"

inline constexpr std::string_view kPause =
    "                          Press <ANY> key to continue...";
inline constexpr std::string_view kToday = "12-22-2026";  // the harness clock's start date

// The bank's colours as an ANSI caller receives them.
inline const std::string kRed = ESC "[0;1;31m";
inline const std::string kGreen = ESC "[0;1;32m";
inline const std::string kYellow = ESC "[0;1;33m";
inline const std::string kMagenta = ESC "[0;1;35m";
inline const std::string kCyan = ESC "[0;1;36m";
inline const std::string kWhite = ESC "[0;1;37m";

// The cursor to the start of `row`.
inline std::string Row(int row) { return ESC "[" + std::to_string(row) + ";1H"; }

// The menu's prompt on row 14 with the caller's minutes left, as an ANSI
// caller receives it.
inline std::string MenuPrompt(int minutes) {
  return Row(14) + kYellow + "Time-Rem:" + (minutes < 0 ? "" : " ") + std::to_string(minutes) +
         kGreen + "-----Enter Option: ";
}

struct Caller {
  std::string name = "Ada Quill";
  std::string graphics = "GR";  // DOOR.SYS line 20: "GR" is an ANSI caller
  int minutesLeft = 45;
  std::string settings = "300\r\n10\r\n60\r\n60\r\nS\r\n";
  bool exchangeDirectory = true;
  bool displayFiles = true;
};

inline std::vector<std::string> DoorSysFor(const test::Session& s, const Caller& caller) {
  std::vector<std::string> lines = test::DoorSysLines();
  lines[9] = caller.name;
  lines[18] = std::to_string(caller.minutesLeft);
  lines[19] = caller.graphics;
  lines[32] = s.dir().string();  // the BBS main directory
  return lines;
}

inline void Prepare(test::Session& s, const Caller& caller = {}) {
  s.WriteFile("door.cfg", test::ConfigText("DOOR.SYS", "Quill BBS", caller.settings));
  s.WriteFile("DOOR.SYS", test::CrLfLines(DoorSysFor(s, caller)));
  if (caller.exchangeDirectory) std::filesystem::create_directory(s.dir() / "nwork");
  if (caller.displayFiles) {
    const std::filesystem::path data = std::filesystem::path(TEMPORA_SOURCE_DIR) / "data";
    for (const char* name : {"main.ans", "main.bbs", "payoff.ans", "payoff.bbs"}) {
      std::filesystem::copy_file(data / name, s.dir() / name);
    }
  }
}

inline std::string Bytes(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline AccountRecord Account(std::string_view name, int balance, std::string_view date,
                             int depositedToday, int withdrawnToday) {
  AccountRecord record = NewAccountRecord(name, date);
  record.balance = static_cast<std::int16_t>(balance);
  record.depositedToday = static_cast<std::int16_t>(depositedToday);
  record.withdrawnToday = static_cast<std::int16_t>(withdrawnToday);
  return record;
}

inline void SeedAccounts(const test::Session& s, const std::vector<AccountRecord>& records) {
  std::string bytes;
  for (const AccountRecord& record : records) bytes += Bytes(EncodeAccountRecord(record));
  s.WriteFile("tempora.dat", bytes);
}

// The records of tempora.dat (whole records only).
inline std::vector<AccountRecord> Accounts(const test::Session& s) {
  std::vector<AccountRecord> records;
  const std::optional<std::string> bytes = s.ReadFile("tempora.dat");
  if (!bytes) return records;
  for (std::size_t at = 0; at + kAccountRecordSize <= bytes->size(); at += kAccountRecordSize) {
    const auto* p = reinterpret_cast<const std::byte*>(bytes->data() + at);
    records.push_back(
        DecodeAccountRecord(std::span<const std::byte, kAccountRecordSize>(p, kAccountRecordSize)));
  }
  return records;
}

inline std::optional<std::string> ExchangeBytes(const test::Session& s) {
  return s.ReadFile("nwork/doors.tmp");
}

// The total of doors.tmp as a 16-bit little-endian number.
inline int ExchangeTotal(const std::string& bytes) {
  if (bytes.size() < 2) return 0;
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]) |
                                   (static_cast<unsigned char>(bytes[1]) << 8));
}

// Control bytes spelled out, for failure messages.
inline std::string Visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Finds each piece after the previous one; returns the position after the
// last piece, or npos (with a failure naming the missing piece).
inline std::size_t ExpectInOrder(std::string_view sent, const std::vector<std::string>& pieces,
                                 std::size_t from = 0) {
  for (const std::string& piece : pieces) {
    const std::size_t at = sent.find(piece, from);
    if (at == std::string_view::npos) {
      ADD_FAILURE() << "missing, in order: " << Visible(piece)
                    << "\nafter: " << Visible(sent.substr(from, 400));
      return std::string_view::npos;
    }
    from = at + piece.size();
  }
  return from;
}

inline std::size_t Count(std::string_view sent, std::string_view piece) {
  std::size_t n = 0;
  for (std::size_t at = sent.find(piece); at != std::string_view::npos;
       at = sent.find(piece, at + 1))
    ++n;
  return n;
}

// Line `n` (1-based) of a CR LF text file.
inline std::string LineOf(const std::string& text, int n) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    start = text.find("\r\n", start);
    if (start == std::string::npos) return {};
    start += 2;
  }
  return text.substr(start, text.find("\r\n", start) - start);
}

}  // namespace tempora::banktest
