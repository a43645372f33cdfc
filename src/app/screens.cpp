#include "app/screens.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "app/bank.h"
#include "app/top_ten.h"
#include "app/transactions.h"

namespace tempora {

namespace {

struct ScreenLine {
  int row;
  std::string_view colour;
  std::string text;
  int col = 1;
};

// ANSI callers get each line at its row (and column) in its colour; plain
// callers the bare line and a line end.
void ShowLines(Bank& bank, std::span<const ScreenLine> lines) {
  // The screen's lines leave in one write.
  const Display::SendBatch sends(bank.door.display);
  for (const ScreenLine& line : lines) {
    if (bank.Ansi()) {
      bank.Show(CursorTo(line.row, line.col) + std::string(line.colour) + line.text);
    } else {
      bank.Show(line.text);
      bank.NewLines(1);
    }
  }
}
void ShowLines(Bank& bank, std::initializer_list<ScreenLine> lines) {
  ShowLines(bank, std::span<const ScreenLine>(lines.begin(), lines.size()));
}

// Rows and columns of the top ten for an ANSI caller: a heading, two columns
// of five places (the work area has eight rows between the prompt and the
// pause), and the caller's own place.
constexpr int kTopTenHeadRow = 16;
constexpr int kTopTenFirstRow = 17;
constexpr std::size_t kTopTenColumnRows = 5;
constexpr int kTopTenSecondCol = 41;
constexpr int kTopTenPlaceRow = 22;

std::string Padded(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// " 2. Ada Quill               120 min": 35 columns.
std::string TopTenEntry(const RankedBalance& entry) {
  return RightAligned(std::to_string(entry.place), 2) + ". " + Padded(entry.name, kShownNameWidth) +
         RightAligned(NumText(entry.balance), 6) + " min";
}

std::string PlaceText(std::span<const AccountRecord> records, int balance) {
  const int place = PlaceOf(records, balance);
  if (place == 0) return "You have no minutes banked yet.";
  const auto banked = std::count_if(records.begin(), records.end(),
                                    [](const AccountRecord& r) { return r.balance > 0; });
  return "You stand in place" + NumText(place) + " of" + NumText(static_cast<int>(banked)) +
         " with" + NumText(balance) + " minutes banked.";
}

}  // namespace

void ShowBalance(Bank& bank) {
  bank.ReloadAccount();
  ShowWrittenBalance(bank);
}

void ShowWrittenBalance(Bank& bank) {
  RollOverDay(bank.account, bank.Today());
  // The minutes of this moment, not of the last status refresh.
  bank.door.display.UpdateTime();
  // The deposit limit gets this figure unadjusted, while the last row adds SessionAdjustment: 40
  // left with an adjustment of -15 shows 25.
  const int minutesLeft = bank.door.record.minutesLeft;
  ShowLines(
      bank,
      {
          {16, colour::BrightWhite,
           "Your current Balance is" + NumText(bank.account.balance) + " minutes."},
          {17, colour::BrightYellow,
           "You can deposit up to" +
               NumText(DepositLimitNow(bank.account, bank.settings, minutesLeft, bank.Capacity())) +
               " minutes at this time."},
          {18, colour::BrightCyan,
           "You can withdraw up to" +
               NumText(WithdrawalLimitNow(bank.account, bank.settings, bank.Capacity())) +
               " minutes at this time."},
          {20, colour::BrightMagenta,
           "You have" + NumText(minutesLeft + bank.SessionAdjustment) +
               " minutes remaining today."},
      });
}

void ShowLimits(Bank& bank) {
  const BankSettings& s = bank.settings;
  const SessionRecord& record = bank.door.record;
  // NumText supplies the blank before a non-negative number, so the texts end without one: 300
  // reads "is 300 minutes."
  ShowLines(
      bank,
      {
          {16, colour::BrightWhite,
           "Your maximum account balance is" + NumText(s.MaxBalance) + " minutes."},
          {17, colour::BrightYellow,
           "Your maximum deposit-per-day is" + NumText(s.MaxDepositPerDay) + " minutes."},
          {18, colour::BrightCyan,
           "Your maximum withdrawal-per-day is" + NumText(s.MaxWithdrawalPerDay) + " minutes."},
          {20, colour::BrightMagenta,
           "Your maximum wager on any game is" + NumText(s.MaxWager) + " minutes."},
          {22, colour::BrightRed,
           record.doorName + " " + record.doorVersion + "  OpSys=" + std::string(1, s.Multitasker)},
      });
}

void ShowTopTen(Bank& bank) {
  // One read of the whole file under a shared lock: the places and the
  // caller's balance are of one moment, and no node waits for the screen.
  bank.FollowAccountFile();
  const std::vector<AccountRecord> records = bank.accountFile.ReadAll();
  const std::size_t own = static_cast<std::size_t>(bank.accountRecordNumber);
  const int balance = own >= 1 && own <= records.size() ? records[own - 1].balance : 0;
  const std::vector<RankedBalance> top = TopBalances(records);

  std::vector<ScreenLine> entries;
  for (std::size_t i = 0; i < top.size(); ++i) {
    const bool second = i >= kTopTenColumnRows;
    entries.push_back({kTopTenFirstRow + static_cast<int>(i % kTopTenColumnRows),
                       top[i].recordNumber == bank.accountRecordNumber ? colour::BrightYellow
                                                                       : colour::BrightCyan,
                       TopTenEntry(top[i]), second ? kTopTenSecondCol : 1});
  }
  if (top.empty())
    entries.push_back({kTopTenFirstRow, colour::BrightCyan, "No minutes are banked yet."});

  ShowLines(bank, {{kTopTenHeadRow, colour::BrightWhite, "The ten largest balances in the bank:"}});
  ShowLines(bank, entries);
  ShowLines(bank, {{kTopTenPlaceRow, colour::BrightMagenta, PlaceText(records, balance)}});
}

}  // namespace tempora
