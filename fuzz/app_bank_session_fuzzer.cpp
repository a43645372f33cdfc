// The whole program in the in-process harness, the caller typing arbitrary
// bytes into the bank's input field: menu options, amounts, wagers, cars and
// guesses all come through it. The first byte chooses the caller (ANSI or
// plain text, with or without an account that has banked and deposited
// today), whether the bytes come with pauses between them (then the rest is
// pairs of a pause and a byte, so the field's 180 seconds run out here and
// there) and whether the session starts just before midnight (a new day
// for the account's daily counts). Once the bytes run out the field's
// time-out ends the session. Whatever is typed, the program ends in order:
// exit code 0, no error logged, the drop file written back, one whole
// account record whose balance keeps within 0 and the maximum and moved by
// exactly the day's net deposits (when the day stays the same). The two daily counts are net counts
// (a deposit raises one and lowers the other), so they keep their sum and neither passes its daily
// limit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/account_record.h"
#include "fuzz_input.h"
#include "harness/session.h"

namespace {

using tempora::test::Session;

// The display files, read once from the tree and written into each session.
const std::map<std::string, std::string>& DisplayFiles() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> loaded;
    const std::filesystem::path data = std::filesystem::path(TEMPORA_SOURCE_DIR) / "data";
    for (const char* name : {"main.ans", "main.bbs", "payoff.ans", "payoff.bbs"}) {
      std::ifstream in(data / name, std::ios::binary);
      loaded[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return loaded;
  }();
  return files;
}

std::string Bytes(const tempora::AccountRecordBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The bank's settings in the configuration: balance 300, wager 10, deposit
// and withdrawal 60 a day.
constexpr int kMaxBalance = 300, kMaxPerDay = 60;
// The account of a caller who has been here before today.
constexpr int kBankedBalance = 250, kBankedDeposited = 50;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool ansi = data[0] & 1;
  const bool banked = data[0] & 2;
  const bool paused = data[0] & 4;
  const bool nearMidnight = data[0] & 8;
  const std::string_view typed = tempora::fuzz::TextOf(data, size, 1);

  Session s("door.cfg");
  if (nearMidnight) s.clock.SetTime(23, 58, 0);
  std::vector<std::string> doorSys = tempora::test::DoorSysLines();
  doorSys[19] = ansi ? "GR" : "NG";
  doorSys[32] = s.dir().string();  // the BBS main directory: doors.tmp in <dir>/nwork
  s.WriteFile("door.cfg",
              tempora::test::ConfigText("DOOR.SYS", "Quill BBS", "300\r\n10\r\n60\r\n60\r\nS\r\n"));
  s.WriteFile("DOOR.SYS", tempora::test::CrLfLines(doorSys));
  std::filesystem::create_directory(s.dir() / "nwork");
  for (const auto& [name, bytes] : DisplayFiles()) s.WriteFile(name, bytes);
  if (banked) {
    tempora::AccountRecord account = tempora::NewAccountRecord(doorSys[9], "12-22-2026");
    account.balance = kBankedBalance;
    account.depositedToday = kBankedDeposited;
    account.withdrawnToday = -kBankedDeposited;
    s.WriteFile("tempora.dat", Bytes(tempora::EncodeAccountRecord(account)));
  }
  const std::string doorSysBefore = *s.ReadFile("DOOR.SYS");

  if (paused) {
    double at = s.clock.Time();
    for (std::size_t i = 0; i + 1 < typed.size(); i += 2) {
      at += static_cast<std::uint8_t>(typed[i]);  // up to 255 seconds
      s.line.TypeAt(at, typed.substr(i + 1, 1));
    }
  } else {
    s.line.Type(typed);
  }
  if (s.RunProgram() != 0) __builtin_trap();
  if (!s.ErrorLog().empty()) __builtin_trap();
  if (s.ReadFile("DOOR.SYS") == doorSysBefore) __builtin_trap();
  const std::string accounts = s.ReadFile("tempora.dat").value_or("");
  if (accounts.size() != tempora::kAccountRecordSize) __builtin_trap();
  const auto record =
      tempora::DecodeAccountRecord(std::span<const std::byte, tempora::kAccountRecordSize>(
          reinterpret_cast<const std::byte*>(accounts.data()), tempora::kAccountRecordSize));
  if (record.balance < 0 || record.balance > kMaxBalance) __builtin_trap();
  const int balanceBefore = banked ? kBankedBalance : 0;
  const int depositedBefore = banked ? kBankedDeposited : 0;
  if (!nearMidnight && record.balance - balanceBefore != record.depositedToday - depositedBefore)
    __builtin_trap();
  if (record.depositedToday + record.withdrawnToday != 0) __builtin_trap();
  if (record.depositedToday > kMaxPerDay || record.withdrawnToday > kMaxPerDay) __builtin_trap();
  return 0;
}
