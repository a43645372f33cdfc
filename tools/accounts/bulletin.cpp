/*
 * Turns account records and journal entries into a bulletin of two boxes side by side, once with
 * CP437 lines and colours and once in ASCII. BulletinAnsi and BulletinPlain differ just in the
 * Style they give Render, which picks the rows with TopBalances and TopWins and has a Writer
 * append the lines from top to bottom to one string. The layout rests on visible widths: texts are
 * padded before colour sequences are put around them, as those add bytes but no columns.
 */
#include "accounts/bulletin.h"

#include <algorithm>
#include <string_view>

#include "accounts/values.h"
#include "app/top_ten.h"

namespace tempora::accounts_tool {

namespace {

constexpr std::size_t kRows = 10;
constexpr std::size_t kHalf = 38;  // inner width of each of the two boxes
// The 1 is the line between the boxes: 38 + 1 + 38 = 77, and the two outer lines bring the screen
// to 79.
constexpr std::size_t kInner = 2 * kHalf + 1;
constexpr std::size_t kWinName = 14;

struct Row {
  std::string name;
  std::string what;  // the game, for a win
  int minutes = 0;
  int place = 0;
};

// Line drawing and colours of one rendition of the bulletin.
struct Style {
  char topLeft, top, topRight, left, split, right;
  char sectionLeft, splitTop, sectionRight;  // the double rule under the title
  char teeLeft, rule, cross, teeRight;       // the single rule under the headings
  char bottomLeft, bottomSplit, bottomRight, dot;
  // Colours: none unless given.
  std::string_view border = {}, title = {}, date = {}, heading = {}, rank = {}, name = {},
                   number = {}, game = {}, footer = {}, reset = {};
};

// CP437 double lines (single under the headings), and colours by SGR.
constexpr Style kAnsi = {
    .topLeft = '\xC9',       // ╔
    .top = '\xCD',           // ═
    .topRight = '\xBB',      // ╗
    .left = '\xBA',          // ║
    .split = '\xBA',         // ║
    .right = '\xBA',         // ║
    .sectionLeft = '\xCC',   // ╠
    .splitTop = '\xCB',      // ╦
    .sectionRight = '\xB9',  // ╣
    .teeLeft = '\xC7',       // ╟
    .rule = '\xC4',          // ─
    .cross = '\xD7',         // ╫
    .teeRight = '\xB6',      // ╢
    .bottomLeft = '\xC8',    // ╚
    .bottomSplit = '\xCA',   // ╩
    .bottomRight = '\xBC',   // ╝
    .dot = '\xFA',           // ·
    .border = "\x1b[0;1;34m",
    .title = "\x1b[0;1;33m",
    .date = "\x1b[0;36m",
    .heading = "\x1b[0;1;37m",
    .rank = "\x1b[0;37m",
    .name = "\x1b[0;1;37m",
    .number = "\x1b[0;1;32m",
    .game = "\x1b[0;36m",
    .footer = "\x1b[0;36m",
    .reset = "\x1b[0m",
};
// ASCII lines, no colours.
constexpr Style kPlain = {
    .topLeft = '+',
    .top = '=',
    .topRight = '+',
    .left = '|',
    .split = '|',
    .right = '|',
    .sectionLeft = '+',
    .splitTop = '+',
    .sectionRight = '+',
    .teeLeft = '+',
    .rule = '-',
    .cross = '+',
    .teeRight = '+',
    .bottomLeft = '+',
    .bottomSplit = '+',
    .bottomRight = '+',
    .dot = '-',
};

// Pads but does not cut: a longer text comes back whole and would push the box line out of place,
// so it has to be shortened before it gets here.
std::string Left(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

std::string Right(const std::string& text, std::size_t width) {
  // Testing the size first keeps the unsigned width - text.size() from wrapping round.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Ranked as the door's top-ten screen ranks them: equal balances share a
// place, names as the screen shows them.
std::vector<Row> TopBalances(const BulletinData& data) {
  std::vector<Row> rows;
  for (const RankedBalance& r : tempora::TopBalances(data.accounts, kRows)) {
    // The place comes from the ranking and is not counted here, so two rows can bear the same one.
    rows.push_back({r.name, "", r.balance, r.place});
  }
  return rows;
}

// The day's wins, largest first; of equal wins the earlier one.
std::vector<Row> TopWins(const BulletinData& data) {
  // Pointers spare copying the entries; they hold because data.journal is not changed while this
  // runs.
  std::vector<const JournalEntry*> wins;
  for (const JournalEntry& e : data.journal) {
    if (e.date == data.day && e.what == JournalEvent::Game && e.amount > 0) wins.push_back(&e);
  }
  std::stable_sort(wins.begin(), wins.end(), [](const JournalEntry* a, const JournalEntry* b) {
    if (a->amount != b->amount) return a->amount > b->amount;
    return a->time < b->time;
  });
  std::vector<Row> rows;
  for (const JournalEntry* e : wins) {
    if (rows.size() == kRows) break;
    // Places simply count on, unlike those of the balances: wins of 50, 50 and 20 get 1, 2 and 3.
    rows.push_back({e->caller, std::string(e->game), e->amount, static_cast<int>(rows.size()) + 1});
  }
  return rows;
}

// Gathers the text in out_ in the order of the calls. It keeps a reference to the style, which
// must outlive it, as the constants kAnsi and kPlain do.
class Writer {
 public:
  explicit Writer(const Style& style) : style_(style) {}

  void Border(char first, char fill, char middle, char last) {
    out_ += style_.border;
    out_ += first;
    out_ += std::string(kHalf, fill);
    out_ += middle;
    out_ += std::string(kHalf, fill);
    out_ += last;
    End();
  }

  void Title(std::string_view day) {
    const std::string left = std::string("  T E M P O R A   ") + style_.dot + "   the time bank";
    const std::string right = "Bulletin of " + std::string(day) + "  ";
    out_ += style_.border;
    out_ += style_.left;
    out_ += style_.title;
    out_ += left;
    // With a ten-character day the left text takes 35 columns and the right one 24, which leaves
    // 18 spaces of 77. The subtraction is unsigned, so the day may have at most 28 characters.
    out_ += std::string(kInner - left.size() - right.size(), ' ');
    out_ += style_.date;
    out_ += right;
    out_ += style_.border;
    out_ += style_.right;
    End();
  }

  void Headings(std::string_view left, std::string_view right) {
    Cells(std::string(style_.heading) + " " + Left(std::string(left), kHalf - 1),
          std::string(style_.heading) + " " + Left(std::string(right), kHalf - 1));
  }

  void Entries(const std::vector<Row>& balances, const std::vector<Row>& wins) {
    // Runs to kRows whatever the lists hold, so the boxes keep their height. Rows past the end of
    // a list stay blank, and the note stands in the first row of an empty one.
    for (std::size_t i = 0; i < kRows; ++i) {
      std::string left = Blank(i == 0 && balances.empty() ? "no minutes banked yet" : "");
      std::string right = Blank(i == 0 && wins.empty() ? "no wins yet on this day" : "");
      if (i < balances.size()) {
        // The rank takes 5 columns, the space 1, the number 6 and the unit 5, so the name has to
        // fill the other 21 of the 38.
        left = Rank(balances[i].place) + std::string(style_.name) +
               Left(balances[i].name, kShownNameWidth) + " " + std::string(style_.number) +
               Right(std::to_string(balances[i].minutes), 6) + std::string(style_.rank) + " min ";
      }
      if (i < wins.size()) {
        // 5 + 14 + 1 + 7 + 6 + 5 = 38 columns. The plus sign counts among the six of the number,
        // so +32767 just fits.
        right = Rank(wins[i].place) + std::string(style_.name) +
                Left(ShownText(wins[i].name, kWinName), kWinName) + " " + std::string(style_.game) +
                Left(wins[i].what, 7) + std::string(style_.number) +
                Right("+" + std::to_string(wins[i].minutes), 6) + std::string(style_.rank) +
                " min ";
      }
      Cells(left, right);
    }
  }

  void Footer() {
    const std::string_view text =
        "Bank the minutes you do not need today; take them back another day.";
    out_ += style_.footer;
    // Centres the text over all 79 columns: it has 67 characters, so (79 - 67) / 2 = 6 spaces go
    // before it.
    out_ += std::string((kInner + 2 - text.size()) / 2, ' ');
    out_ += text;
    out_ += style_.reset;
    End();
  }

  // Moves the text out, so it has to be the last call on a Writer.
  std::string Take() { return std::move(out_); }

 private:
  // " 1. " in the rank colour: 5 columns.
  std::string Rank(int place) const {
    return std::string(style_.rank) + Right(std::to_string(place), 3) + ". ";
  }
  std::string Blank(std::string_view note) const {
    return std::string(style_.rank) + Left("  " + std::string(note), kHalf);
  }
  // Both cells must come 38 columns wide. Each colour sequence of kAnsi starts with 0, which
  // clears what was set before, so a bold cell does not carry over into the line character after
  // it.
  void Cells(const std::string& left, const std::string& right) {
    out_ += style_.border;
    out_ += style_.left;
    out_ += left;
    out_ += style_.border;
    out_ += style_.split;
    out_ += right;
    out_ += style_.border;
    out_ += style_.right;
    End();
  }
  void End() { out_ += "\r\n"; }

  const Style& style_;
  std::string out_;
};

std::string Render(const BulletinData& data, const Style& style) {
  Writer w(style);
  // The title bar spans both boxes, so this border has the plain top character in its middle; the
  // split begins with the next one.
  w.Border(style.topLeft, style.top, style.top, style.topRight);
  w.Title(data.day);
  w.Border(style.sectionLeft, style.top, style.splitTop, style.sectionRight);
  w.Headings("TOP TEN BALANCES", "BIGGEST WINS OF THE DAY");
  w.Border(style.teeLeft, style.rule, style.cross, style.teeRight);
  w.Entries(TopBalances(data), TopWins(data));
  w.Border(style.bottomLeft, style.top, style.bottomSplit, style.bottomRight);
  w.Footer();
  // The ANSI form starts with a reset, so colours left on by earlier output do not reach it; the
  // plain form has none to put in front.
  return style.reset.empty() ? w.Take() : std::string(style.reset) + w.Take();
}

}  // namespace

std::string BulletinAnsi(const BulletinData& data) { return Render(data, kAnsi); }
std::string BulletinPlain(const BulletinData& data) { return Render(data, kPlain); }

}  // namespace tempora::accounts_tool
