#include "machine/console.h"

#include <algorithm>
#include <array>

#include "machine/ansi_interpreter.h"

namespace tempora {

namespace {

constexpr Cell Blank(std::uint8_t attr) { return Cell{' ', attr}; }

}  // namespace

// The screen state and its editing operations; the interpreter acts on it
// through AnsiScreen, the direct operations call it as well.
//
// The cells are kept as a ring of rows: `order` maps each screen row to the
// row of `rows` that holds it, so scrolling the text window rotates that map
// and blanks the new bottom rows instead of moving every cell of the window
// up. A long file through a scrolling window then costs a row per line feed,
// not the window. The screen in reading order (`Cells()`, the view) is put
// together from the rows when asked for after a change.
struct Console::State final : AnsiScreen {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> rows;
  std::array<std::uint8_t, kScreenRows> order;
  // The rows in reading order, put together again after a change.
  mutable Screen image;
  mutable bool imageCurrent = false;
  int top = 1, bottom = kScreenRows;
  int row = 1, col = 1;
  int savedRow = 1, savedCol = 1;
  bool cursorVisible = true;
  bool wrap = true;
  Rendition rendition;
  ConsoleView* view = nullptr;
  bool dirty = true;
  // Batches open (Console::Batch): the view's refresh waits for the last.
  int batches = 0;

  State() { Load(Screen{}); }

  bool InWindow(int r) const { return r >= top && r <= bottom; }

  // Screen row r (1-based) for writing: the view and the image are due again.
  Cell* EditRow(int r) {
    dirty = true;
    imageCurrent = false;
    return rows[order[static_cast<std::size_t>(r - 1)]].data();
  }

  const Screen& Image() const {
    if (!imageCurrent) {
      for (int r = 0; r < kScreenRows; ++r)
        std::copy(rows[order[r]].begin(), rows[order[r]].end(),
                  image.cells.begin() + r * kScreenCols);
      imageCurrent = true;
    }
    return image;
  }

  void Load(const Screen& screen) {
    for (int r = 0; r < kScreenRows; ++r) {
      order[r] = static_cast<std::uint8_t>(r);
      std::copy_n(screen.cells.begin() + r * kScreenCols, kScreenCols, rows[r].begin());
    }
    image = screen;
    imageCurrent = true;
    dirty = true;
  }

  void Fill(int fromRow, int fromCol, int toRow, int toCol, std::uint8_t attr) {
    if (fromRow > toRow || (fromRow == toRow && fromCol > toCol)) return;
    for (int r = fromRow; r <= toRow; ++r) {
      const int first = r == fromRow ? fromCol : 1;
      const int last = r == toRow ? toCol : kScreenCols;
      Cell* cells = EditRow(r);
      std::fill(cells + first - 1, cells + last, Blank(attr));
    }
  }

  void Scroll(int lines, std::uint8_t attr) {
    if (lines <= 0) return;
    lines = std::min(lines, bottom - top + 1);
    std::rotate(order.begin() + top - 1, order.begin() + top - 1 + lines, order.begin() + bottom);
    Fill(bottom - lines + 1, 1, bottom, kScreenCols, attr);
  }

  void Put(std::uint8_t ch) {
    EditRow(row)[col - 1] = Cell{ch, rendition.Attribute()};
    if (col < kScreenCols) {
      ++col;
    } else if (wrap) {
      col = 1;
      LineFeed();
    }
  }

  // --- AnsiScreen -----------------------------------------------------------
  void Print(std::uint8_t ch) override { Put(ch); }
  void PrintRun(std::string_view bytes) override {
    const std::uint8_t attr = rendition.Attribute();
    while (!bytes.empty()) {
      // Up to the end of the row in one go; the last cell of a row wraps.
      const std::size_t room = static_cast<std::size_t>(kScreenCols - col);
      const std::size_t n = std::min(bytes.size(), room);
      Cell* cell = EditRow(row) + (col - 1);
      for (std::size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<std::uint8_t>(bytes[i]), attr};
      col += static_cast<int>(n);
      bytes.remove_prefix(n);
      if (!bytes.empty()) {
        Put(static_cast<std::uint8_t>(bytes[0]));
        bytes.remove_prefix(1);
      }
    }
  }
  void Bell() override {
    if (view != nullptr) view->Beep();
  }
  void Backspace() override {
    if (col > 1) --col;
    dirty = true;
  }
  void Tab() override {
    for (;;) {
      const int before = col;
      Put(' ');
      // With wrapping off the last column stays put: no stop lies beyond it.
      if (col == before || col == 1 || (col - 1) % 8 == 0) break;
    }
  }
  void LineFeed() override {
    // The window scrolls at its bottom row; below the window the cursor
    // stops at the last screen row.
    if (row == bottom) {
      Scroll(1, rendition.Attribute());
    } else if (row < kScreenRows) {
      ++row;
    }
    dirty = true;
  }
  void CarriageReturn() override {
    col = 1;
    dirty = true;
  }
  void CursorTo(int r, int c) override {
    row = std::clamp(r, 1, kScreenRows);
    col = std::clamp(c, 1, kScreenCols);
    dirty = true;
  }
  void CursorBy(int rows, int cols) override {
    // Up and down stay inside the text window when the cursor is in it, so
    // a display file cannot walk onto the status rows.
    const int lo = InWindow(row) ? top : 1;
    const int hi = InWindow(row) ? bottom : kScreenRows;
    row = std::clamp(row + rows, lo, hi);
    col = std::clamp(col + cols, 1, kScreenCols);
    dirty = true;
  }
  void SaveCursor() override {
    savedRow = row;
    savedCol = col;
  }
  void RestoreCursor() override { CursorTo(savedRow, savedCol); }
  void EraseDisplay(int mode) override {
    const std::uint8_t attr = rendition.Attribute();
    switch (mode) {
      case 0:
        if (row <= bottom) Fill(row, col, bottom, kScreenCols, attr);
        break;
      case 1:
        if (row >= top) Fill(top, 1, row, col, attr);
        break;
      case 2:
        Fill(top, 1, bottom, kScreenCols, attr);
        CursorTo(top, 1);
        break;
      default:
        break;
    }
  }
  void EraseLine(int mode) override {
    const std::uint8_t attr = rendition.Attribute();
    switch (mode) {
      case 0:
        Fill(row, col, row, kScreenCols, attr);
        break;
      case 1:
        Fill(row, 1, row, col, attr);
        break;
      case 2:
        Fill(row, 1, row, kScreenCols, attr);
        break;
      default:
        break;
    }
  }
  Rendition& CurrentRendition() override { return rendition; }
  void SetWrap(bool on) override { wrap = on; }
};

Console::Console()
    : state_(std::make_unique<State>()), ansi_(std::make_unique<AnsiInterpreter>(*state_)) {}

Console::~Console() = default;

void Console::SetView(ConsoleView* view) {
  state_->view = view;
  Redraw();
}

void Console::Flush() {
  State& s = *state_;
  if (s.view == nullptr || !s.dirty || s.batches > 0) return;
  s.dirty = false;
  s.view->Refresh(s.Image(), s.row, s.col, s.cursorVisible);
}

Console::Batch::Batch(Console& console) : console_(console) { ++console_.state_->batches; }

Console::Batch::~Batch() {
  --console_.state_->batches;
  console_.Flush();
}

void Console::Redraw() {
  state_->dirty = true;
  Flush();
}

void Console::Write(std::string_view bytes) {
  ansi_->Write(bytes);
  Flush();
}

void Console::WriteUnflushed(std::string_view bytes) { ansi_->Write(bytes); }

void Console::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  if (top > bottom) return;
  state_->top = top;
  state_->bottom = bottom;
}

int Console::WindowTop() const { return state_->top; }
int Console::WindowBottom() const { return state_->bottom; }

void Console::SetCursor(int row, int col) {
  state_->CursorTo(row, col);
  Flush();
}

int Console::CursorRow() const { return state_->row; }
int Console::CursorCol() const { return state_->col; }

void Console::ShowCursor(bool visible) {
  state_->cursorVisible = visible;
  state_->dirty = true;
  Flush();
}

bool Console::CursorVisible() const { return state_->cursorVisible; }

void Console::SetAttribute(std::uint8_t attr) {
  state_->rendition = Rendition::FromAttribute(attr);
}

std::uint8_t Console::Attribute() const { return state_->rendition.Attribute(); }

void Console::PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  state_->EditRow(row)[col - 1] = Cell{ch, attr};
  Flush();
}

void Console::PutRun(int row, int col, std::string_view text, std::uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  Cell* cells = state_->EditRow(row);
  for (char c : text) {
    if (col > kScreenCols) break;
    if (col >= 1) cells[col - 1] = Cell{static_cast<std::uint8_t>(c), attr};
    ++col;
  }
  Flush();
}

void Console::Teletype(std::uint8_t ch) {
  State& s = *state_;
  switch (ch) {
    case 0x07:
      s.Bell();
      break;
    case 0x08:
      s.Backspace();
      break;
    case 0x0A:
      s.LineFeed();
      break;
    case 0x0D:
      s.CarriageReturn();
      break;
    default: {
      // The teletype always wraps, whatever the console driver's mode.
      const bool wrap = s.wrap;
      s.wrap = true;
      s.Put(ch);
      s.wrap = wrap;
    }
  }
  Flush();
}

void Console::ClearWindow(std::uint8_t attr) {
  State& s = *state_;
  s.Fill(s.top, 1, s.bottom, kScreenCols, attr);
  s.CursorTo(s.top, 1);
  Flush();
}

void Console::ScrollWindow(int lines, std::uint8_t attr) {
  state_->Scroll(lines, attr);
  Flush();
}

const Screen& Console::Cells() const { return state_->Image(); }

void Console::SetCells(const Screen& screen) {
  state_->Load(screen);
  Flush();
}

}  // namespace tempora
