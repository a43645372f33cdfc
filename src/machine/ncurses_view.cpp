/*
 * Paints an 80-column PC text screen on a curses terminal, converting attributes to colour pairs
 * and CP437 bytes to wide characters. Refresh stores the newest screen and cursor, and Draw then
 * writes the cells that differ from the last screen painted. While suspended, Refresh still stores
 * but nothing is drawn; Resume paints what came last. Curses must be initialised before a view is
 * constructed.
 */
#define NCURSES_NOMACROS
#include "machine/ncurses_view.h"

#include <ncursesw/curses.h>

#include <algorithm>
#include <string>

#include "machine/cp437.h"
#include "machine/terminal_rows.h"

namespace tempora {

namespace {

// PC colour numbers (blue = 1) to curses' (red = 1).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

NcursesView::NcursesView() {
  if (has_colors() && start_color() == OK) {
    colours_ = true;
    // Pair 0 is fixed: make it the PC's own default, light grey on black.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    // Sixteen foregrounds on eight backgrounds take pairs 0 to 127. This must be settled before
    // the loop, because PairOf numbers the pairs by it.
    brightColours_ = COLORS >= 16 && COLOR_PAIRS > 128;
    const int foregrounds = brightColours_ ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < foregrounds; ++fg) {
        const short pair = PairOf(static_cast<std::uint8_t>(bg << 4 | fg));
        if (pair == 0) continue;
        // Bright colours lie 8 above the dark ones: PC light red 12 becomes COLOR_RED + 8 = 9.
        const short cfg = static_cast<short>(kPcToCurses[fg & 7] + (fg & 8));
        init_pair(pair, cfg, kPcToCurses[bg]);
      }
    }
  }
  curs_set(1);
}

short NcursesView::PairOf(std::uint8_t attr) const {
  const int fg = attr & (brightColours_ ? 15 : 7);
  const int bg = (attr >> 4) & 7;
  const int foregrounds = brightColours_ ? 16 : 8;
  // Attribute 0x1E gives 1 * 16 + 14 = 30 with bright colours, or 1 * 8 + 6 = 14 without, where
  // DrawCell adds bold for the lost bit.
  int pair = bg * foregrounds + fg;
  // Light grey on black has pair 0; black on black takes its number.
  if (pair == 7)
    pair = 0;
  else if (pair == 0)
    pair = 7;
  return static_cast<short>(pair);
}

void NcursesView::DrawCell(int row, int col, const Cell& cell) {
  attr_t attrs = A_NORMAL;
  if ((cell.attr & 0x80) != 0) attrs |= A_BLINK;
  if ((cell.attr & 0x08) != 0 && !brightColours_) attrs |= A_BOLD;
  const short pair = colours_ ? PairOf(cell.attr) : short{0};
  // Without colour, reverse video stands in for a background other than black.
  if (!colours_ && ((cell.attr >> 4) & 7) != 0) attrs |= A_REVERSE;
  wchar_t text[2] = {static_cast<wchar_t>(kCp437ToUnicode[cell.ch]), 0};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row - 1, col - 1, &cc);
}

void NcursesView::Draw(bool everything) {
  if (suspended_) return;
  const int rows = ShownRows(LINES, COLS);
  if (rows == 0) {
    werase(stdscr);
    const std::string notice = TooSmallNotice(LINES, COLS);
    int row = 0;
    for (std::size_t start = 0; start < notice.size(); ++row) {
      const std::size_t end = std::min(notice.find('\n', start), notice.size());
      mvwaddnstr(stdscr, row, 0, notice.data() + start, static_cast<int>(end - start));
      start = end + 1;
    }
    curs_set(0);
    wrefresh(stdscr);
    // The notice has overwritten the cells, so the next draw that fits must repaint them all.
    valid_ = false;
    return;
  }
  // A different row count can map other screen rows to the same terminal lines, so comparing cells
  // is not enough.
  const bool all = !valid_ || everything || rows != shownRows_;
  if (all) werase(stdscr);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& cell = ShownCell(latest_, rows, r, c);
      if (all || !(cell == ShownCell(shown_, rows, r, c))) DrawCell(r, c, cell);
    }
  shown_ = latest_;
  shownRows_ = rows;
  valid_ = true;
  curs_set(cursorVisible_ ? 1 : 0);
  // Drawing cells moves the curses cursor, so it is placed last.
  wmove(stdscr, ShownRow(rows, cursorRow_) - 1, cursorCol_ - 1);
  wrefresh(stdscr);
}

void NcursesView::Refresh(const Screen& screen, int cursorRow, int cursorCol, bool cursorVisible) {
  latest_ = screen;
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  cursorVisible_ = cursorVisible;
  Draw(false);
}

void NcursesView::Suspend() {
  if (suspended_) return;
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void NcursesView::Resume() {
  if (!suspended_) return;
  // Cleared before Draw, which returns at once while it is set.
  suspended_ = false;
  reset_prog_mode();
  // Other output may have changed the terminal, so curses must repaint it whole rather than trust
  // its own record.
  clearok(curscr, TRUE);
  Draw(true);
}

void NcursesView::Beep() {
  if (!suspended_) beep();
}

void NcursesView::Resized(int rows, int cols) {
  if (rows > 0 && cols > 0) resize_term(rows, cols);
  clearok(curscr, TRUE);
  Draw(true);
}

}  // namespace tempora
