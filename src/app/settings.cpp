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

// The file a setting's error names: "configuration" when the place has none.
std::string PlaceFile(const SettingsPlace& place) {
  return place.file.empty() ? std::string("configuration") : std::string(place.file);
}

// A value outside 16 bits is error 6 (overflow), named with its place.
std::int16_t SettingNumber(const SettingItem& item, std::size_t index, const SettingsPlace& place) {
  const double value = ParseNumber(item.text);
  try {
    return RoundToInt16(value, 0);
  } catch (const Fault& fault) {
    const std::string where =
        PlaceFile(place) + " line " + std::to_string(place.firstLine + item.line - 1);
    throw Fault(fault.errorNumber(), fault.location(),
                where + ": " + std::string(kBankSettingNames[index]) + " \"" +
                    std::string(item.text) + "\": number out of range (-32768..32767)");
  }
}

}  // namespace

// Blank lines hold no item (a reader of numbers passes over line ends);
// commas split a line into items, empty ones included. After the fourth item
// the letter is a text: when only blank lines follow the fourth item's line,
// the letter item is there and empty.
std::vector<SettingItem> BankSettingItems(std::string_view tail) {
  constexpr std::size_t kNumbers = 4;
  std::vector<SettingItem> items;
  std::size_t pos = 0;
  int lineNumber = 0;
  while (pos < tail.size()) {
    ++lineNumber;
    std::size_t end = tail.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = tail.size();
    const std::string_view line = tail.substr(pos, end - pos);
    // A CR LF pair is one line end, so that a lone LF after it counts as the
    // end of an empty line.
    pos = end + (tail.substr(end, 2) == "\r\n" ? 2 : 1);
    if (Trim(line).empty()) {
      if (items.size() == kNumbers &&
          tail.substr(pos).find_first_not_of(" \t\r\n") == std::string_view::npos) {
        items.push_back({{}, lineNumber});
      }
      continue;
    }
    std::size_t from = 0;
    for (;;) {
      const std::size_t comma = line.find(',', from);
      items.push_back(
          {Trim(line.substr(from, comma == std::string_view::npos ? comma : comma - from)),
           lineNumber});
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
  }
  return items;
}

BankSettings ParseBankSettings(std::string_view tail, const SettingsPlace& place) {
  const std::vector<SettingItem> items = BankSettingItems(tail);
  if (items.size() < 5) {
    const std::string what = PlaceFile(place) + ": bank settings missing (" +
                             std::to_string(items.size()) + " of 5 after line " +
                             std::to_string(place.firstLine - 1) + ")";
    throw Fault(err::InputPastEnd, 0, what);
  }
  BankSettings settings;
  settings.MaxBalance = SettingNumber(items[0], 0, place);
  settings.MaxWager = SettingNumber(items[1], 1, place);
  settings.MaxDepositPerDay = SettingNumber(items[2], 2, place);
  settings.MaxWithdrawalPerDay = SettingNumber(items[3], 3, place);
  settings.Multitasker = items[4].text.empty() ? '\0' : items[4].text.front();
  return settings;
}

std::string SettingTypo(std::string_view text) {
  const std::size_t digit = text.find_first_of("0123456789");
  if (digit == std::string_view::npos) return "not a number";
  // The plain forms: an optional sign, digits, an optional fraction.
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t digits = text.find_first_not_of("0123456789", pos);
  pos = digits == std::string_view::npos ? text.size() : digits;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t fraction = text.find_first_not_of("0123456789", pos + 1);
    pos = fraction == std::string_view::npos ? text.size() : fraction;
  }
  if (pos == text.size()) return {};
  return "text after the number";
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
