#include "app/settings.h"

#include <string>
#include <vector>

#include "dropfile/number_text.h"
#include "machine/fault.h"
#include "machine/helpers.h"

namespace tempora {

namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Items in file order. Blank lines hold no item (a reader of numbers passes
// over line ends); commas split a line into items, empty ones included.
// After the fourth item the letter is a text: when only blank lines follow
// the fourth item's line, the letter item is there and empty.
std::vector<std::string_view> Items(std::string_view tail) {
  constexpr std::size_t kNumbers = 4;
  std::vector<std::string_view> items;
  std::size_t pos = 0;
  while (pos < tail.size()) {
    std::size_t end = tail.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = tail.size();
    const std::string_view line = tail.substr(pos, end - pos);
    // A CR LF pair is one line end, so that a lone LF after it counts as the
    // end of an empty line.
    pos = end + (tail.substr(end, 2) == "\r\n" ? 2 : 1);
    if (Trim(line).empty()) {
      if (items.size() == kNumbers &&
          tail.substr(pos).find_first_not_of(" \t\r\n") == std::string_view::npos) {
        items.push_back({});
      }
      continue;
    }
    std::size_t from = 0;
    for (;;) {
      const std::size_t comma = line.find(',', from);
      items.push_back(
          Trim(line.substr(from, comma == std::string_view::npos ? comma : comma - from)));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
  }
  return items;
}

// A value outside 16 bits is error 6 (overflow).
std::int16_t SettingNumber(std::string_view item) { return RoundToInt16(ParseNumber(item), 0); }

}  // namespace

BankSettings ParseBankSettings(std::string_view tail) {
  const std::vector<std::string_view> items = Items(tail);
  if (items.size() < 5) throw Fault(err::InputPastEnd, 0, "bank settings missing");
  BankSettings settings;
  settings.MaxBalance = SettingNumber(items[0]);
  settings.MaxWager = SettingNumber(items[1]);
  settings.MaxDepositPerDay = SettingNumber(items[2]);
  settings.MaxWithdrawalPerDay = SettingNumber(items[3]);
  settings.Multitasker = items[4].empty() ? '\0' : items[4].front();
  return settings;
}

MultitaskerProbes ProbeMultitasker() {
  MultitaskerProbes probes;
  int minor = 0;
  DesqviewVersion(probes.desqviewMajor, minor);
  DosVersion(probes.dosMajor, minor);
  WindowsVersion(probes.windowsMajor, minor);
  return probes;
}

char ResolveMultitasker(char letter, const MultitaskerProbes& probes) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  switch (letter) {
    case 'S':
    case 'O':
    case 'D':
    case 'W':
      return letter;
    default:
      break;
  }
  if (probes.desqviewMajor != 0) return 'D';
  if (probes.dosMajor >= 10) return 'O';
  if (probes.windowsMajor != 0) return 'W';
  return 'S';
}

}  // namespace tempora
