/*
 * Builds the two closing lines, either bare with the centring flag set or with leading blanks
 * already counted out.
 */
#include "door/goodbye.h"

#include <algorithm>

#include "dropfile/text_lines.h"

namespace tempora {
namespace {

constexpr std::size_t kWidthLimit = 78;

}  // namespace

int CentringPad(std::size_t width) {
  // Capping the width first keeps the pad at 1 or more, however long the name.
  const int spare = 80 - static_cast<int>(std::min(width, kWidthLimit));
  int pad = spare / 2;
  if (spare % 2 != 0 && pad % 2 != 0) ++pad;  // x.5 goes to the even neighbour
  return pad;
}

GoodbyeTexts GoodbyeFor(std::string_view doorName, std::string_view bbsName, bool ansi) {
  const std::string bbs(TrimBlanks(bbsName));
  std::string thanks = "Thank you for using ^" + std::string(doorName) + "^";
  std::string pleaseWait = "Please wait while |" + bbs + "| reloads.";
  if (ansi) return {std::move(thanks), std::move(pleaseWait), 1};

  // The ^ and | marks are left out of the width. A five-letter door name gives 20 + 5 = 25, spare
  // 55, and 27 becomes 28.
  const std::size_t thanksWidth = std::string_view("Thank YOU FOR USING ").size() + doorName.size();
  const std::size_t waitWidth = std::string_view("PLEASE WAIT WHILE  RELOADS.").size() + bbs.size();
  return {std::string(CentringPad(thanksWidth), ' ') + thanks,
          std::string(CentringPad(waitWidth), ' ') + pleaseWait, 0};
}

}  // namespace tempora
