#pragma once
// The two goodbye lines of a session that ends with texts. ANSI callers get
// them centred by PutText; other callers get them behind blanks that centre
// the upper-case width text "THANK YOU FOR USING name" (and "PLEASE WAIT
// WHILE bbs RELOADS."), cut to 78 characters, with a half blank going to
// the even neighbour.
#include <string>
#include <string_view>

namespace tempora {

struct GoodbyeTexts {
  std::string thanks;      // yellow, codes on, line end after it
  std::string pleaseWait;  // light cyan, codes on, no line end
  int centred = 0;         // 1: PutText centres both

  friend bool operator==(const GoodbyeTexts&, const GoodbyeTexts&) = default;
};

// Blanks that centre a text of `width` characters on 80 columns:
// (80 - width) / 2, a half rounded to the even neighbour.
int CentringPad(std::size_t width);

GoodbyeTexts GoodbyeFor(std::string_view doorName, std::string_view bbsName, bool ansi);

}  // namespace tempora
