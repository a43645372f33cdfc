#include "machine/ansi_interpreter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tempora {

namespace {

enum Action : std::uint8_t {
  kIgnore,       // byte dropped, state kept or changed
  kPrint,        // glyph at the cursor
  kExecute,      // BEL, BS, TAB, LF, CR
  kEnterCsi,     // parameters cleared
  kDigit,        // into the current parameter
  kSeparator,    // next parameter
  kPrivate,      // '=' or '?'
  kDispatch,     // final byte of a sequence
  kEscapeGlyph,  // lone ESC shown, byte taken again in the ground state
};

struct Transition {
  std::uint8_t action;
  std::uint8_t next;
};

// One row: every byte first..last in `state` does `action` and moves to `next`.
struct Row {
  std::uint8_t state, first, last, action, next;
};

using S = AnsiInterpreter::State;

// Later rows override earlier ones, so each state starts with its default.
constexpr Row kRows[] = {
    {S::kGround, 0x00, 0xFF, kPrint, S::kGround},
    {S::kGround, 0x07, 0x0A, kExecute, S::kGround},  // BEL BS TAB LF
    {S::kGround, 0x0D, 0x0D, kExecute, S::kGround},  // CR
    {S::kGround, 0x1B, 0x1B, kIgnore, S::kEscape},

    {S::kEscape, 0x00, 0xFF, kEscapeGlyph, S::kGround},
    {S::kEscape, '[', '[', kEnterCsi, S::kCsi},

    {S::kCsi, 0x00, 0x1F, kIgnore, S::kCsi},
    {S::kCsi, 0x07, 0x0A, kExecute, S::kCsi},
    {S::kCsi, 0x0D, 0x0D, kExecute, S::kCsi},
    {S::kCsi, 0x1B, 0x1B, kIgnore, S::kEscape},
    {S::kCsi, 0x20, 0x2F, kIgnore, S::kCsiIgnore},
    {S::kCsi, '"', '"', kIgnore, S::kCsiString},
    {S::kCsi, '0', '9', kDigit, S::kCsi},
    {S::kCsi, ':', ':', kIgnore, S::kCsiIgnore},
    {S::kCsi, ';', ';', kSeparator, S::kCsi},
    {S::kCsi, '<', '<', kIgnore, S::kCsiIgnore},
    {S::kCsi, '=', '=', kPrivate, S::kCsi},
    {S::kCsi, '>', '>', kIgnore, S::kCsiIgnore},
    {S::kCsi, '?', '?', kPrivate, S::kCsi},
    {S::kCsi, 0x40, 0x7E, kDispatch, S::kGround},
    {S::kCsi, 0x7F, 0x7F, kIgnore, S::kCsi},
    {S::kCsi, 0x80, 0xFF, kIgnore, S::kGround},

    {S::kCsiIgnore, 0x00, 0x7F, kIgnore, S::kCsiIgnore},
    {S::kCsiIgnore, 0x07, 0x0A, kExecute, S::kCsiIgnore},
    {S::kCsiIgnore, 0x0D, 0x0D, kExecute, S::kCsiIgnore},
    {S::kCsiIgnore, 0x1B, 0x1B, kIgnore, S::kEscape},
    {S::kCsiIgnore, '"', '"', kIgnore, S::kCsiString},
    {S::kCsiIgnore, 0x40, 0x7E, kIgnore, S::kGround},
    {S::kCsiIgnore, 0x80, 0xFF, kIgnore, S::kGround},

    // A quoted key text; a line end or ESC inside it ends the sequence, so a
    // stray quote cannot swallow the rest of a file.
    {S::kCsiString, 0x00, 0xFF, kIgnore, S::kCsiString},
    {S::kCsiString, 0x0A, 0x0A, kExecute, S::kGround},
    {S::kCsiString, 0x0D, 0x0D, kExecute, S::kGround},
    {S::kCsiString, 0x1B, 0x1B, kIgnore, S::kEscape},
    {S::kCsiString, '"', '"', kIgnore, S::kCsiIgnore},
};

using TransitionTable = std::array<std::array<Transition, 256>, S::kStateCount>;

constexpr TransitionTable BuildTable() {
  TransitionTable table{};
  for (const Row& row : kRows) {
    for (int b = row.first; b <= row.last; ++b) table[row.state][b] = {row.action, row.next};
  }
  return table;
}

constexpr TransitionTable kTable = BuildTable();

// Every byte of the ground state that is not printed lies below 0x20, which
// lets the text between sequences be scanned a word at a time.
constexpr bool OnlyLowBytesActInTheGround() {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (kTable[S::kGround][b].action != kPrint) return false;
  }
  return true;
}
static_assert(OnlyLowBytesActInTheGround(), "the ground-state scan skips bytes of 0x20 and up");

// The length of the run of printed bytes at the start of `bytes`.
std::size_t PrintedRun(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::size_t n = 0;
  // Eight bytes at a time while none of them is below 0x20.
  while (n + 8 <= bytes.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + n, 8);
    if (((word - kOnes * 0x20) & ~word & kHighs) != 0) break;
    n += 8;
  }
  while (n < bytes.size() &&
         kTable[S::kGround][static_cast<std::uint8_t>(bytes[n])].action == kPrint)
    ++n;
  return n;
}

// --- control sequences ------------------------------------------------------

using CsiHandler = void (*)(AnsiScreen&, const CsiParams&);

void SelectGraphicRendition(AnsiScreen& screen, const CsiParams& p);

void SetMode(AnsiScreen& s, const CsiParams& p, bool on) {
  if (p.privateMode && p.Get(0, 0) == 7) s.SetWrap(on);
}

struct CsiEntry {
  std::uint8_t final;
  bool allowsPrivate;
  CsiHandler handler;
};

// Sorted by final byte.
constexpr CsiEntry kCsiTable[] = {
    {'A', false, [](AnsiScreen& s, const CsiParams& p) { s.CursorBy(-p.Count(0), 0); }},  // CUU
    {'B', false, [](AnsiScreen& s, const CsiParams& p) { s.CursorBy(p.Count(0), 0); }},   // CUD
    {'C', false, [](AnsiScreen& s, const CsiParams& p) { s.CursorBy(0, p.Count(0)); }},   // CUF
    {'D', false, [](AnsiScreen& s, const CsiParams& p) { s.CursorBy(0, -p.Count(0)); }},  // CUB
    {'H', false,
     [](AnsiScreen& s, const CsiParams& p) { s.CursorTo(p.Count(0), p.Count(1)); }},       // CUP
    {'J', false, [](AnsiScreen& s, const CsiParams& p) { s.EraseDisplay(p.Get(0, 0)); }},  // ED
    {'K', false, [](AnsiScreen& s, const CsiParams& p) { s.EraseLine(p.Get(0, 0)); }},     // EL
    {'f', false,
     [](AnsiScreen& s, const CsiParams& p) { s.CursorTo(p.Count(0), p.Count(1)); }},  // HVP
    {'h', true, [](AnsiScreen& s, const CsiParams& p) { SetMode(s, p, true); }},      // SM
    {'l', true, [](AnsiScreen& s, const CsiParams& p) { SetMode(s, p, false); }},     // RM
    {'m', false, SelectGraphicRendition},                                             // SGR
    {'s', false, [](AnsiScreen& s, const CsiParams&) { s.SaveCursor(); }},            // SCP
    {'u', false, [](AnsiScreen& s, const CsiParams&) { s.RestoreCursor(); }},         // RCP
};

constexpr bool SortedByFinal() {
  for (std::size_t i = 1; i < std::size(kCsiTable); ++i) {
    if (kCsiTable[i - 1].final >= kCsiTable[i].final) return false;
  }
  return true;
}
static_assert(SortedByFinal(), "kCsiTable is searched by bisection");

// ANSI colour order (red = 1) to the PC's (blue = 1).
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct SgrEntry {
  int first, last;
  void (*apply)(Rendition&, int code);
};

constexpr SgrEntry kSgrTable[] = {
    {0, 0, [](Rendition& r, int) { r = Rendition{}; }},
    {1, 1, [](Rendition& r, int) { r.bold = true; }},
    {5, 5, [](Rendition& r, int) { r.blink = true; }},
    {7, 7, [](Rendition& r, int) { r.reverse = true; }},
    {8, 8, [](Rendition& r, int) { r.conceal = true; }},
    {30, 37, [](Rendition& r, int c) { r.foreground = kAnsiToPc[c - 30]; }},
    {40, 47, [](Rendition& r, int c) { r.background = kAnsiToPc[c - 40]; }},
};

// kSgrTable by code, for the codes it names; a code beyond them is ignored.
constexpr int kSgrCodes = 48;
using SgrIndex = std::array<const SgrEntry*, kSgrCodes>;

constexpr SgrIndex BuildSgrIndex() {
  SgrIndex index{};
  for (const SgrEntry& e : kSgrTable) {
    for (int code = e.first; code <= e.last; ++code) index[code] = &e;
  }
  return index;
}

constexpr SgrIndex kSgrIndex = BuildSgrIndex();

void SelectGraphicRendition(AnsiScreen& screen, const CsiParams& p) {
  Rendition& r = screen.CurrentRendition();
  const int n = std::max(p.count, 1);
  for (int i = 0; i < n; ++i) {
    const int code = p.Get(i, 0);
    if (code < kSgrCodes && kSgrIndex[code] != nullptr) kSgrIndex[code]->apply(r, code);
  }
}

void ExecuteControl(AnsiScreen& screen, std::uint8_t byte) {
  switch (byte) {
    case 0x07:
      screen.Bell();
      break;
    case 0x08:
      screen.Backspace();
      break;
    case 0x09:
      screen.Tab();
      break;
    case 0x0A:
      screen.LineFeed();
      break;
    case 0x0D:
      screen.CarriageReturn();
      break;
    default:
      break;
  }
}

}  // namespace

int CsiParams::Get(int i, int fallback) const {
  if (i < 0 || i >= count || values[i] < 0) return fallback;
  return values[i];
}

void AnsiInterpreter::Write(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Text between sequences goes to the screen as one run.
    if (state_ == kGround) {
      const std::size_t n = PrintedRun(bytes.substr(i));
      if (n > 0) {
        screen_.PrintRun(bytes.substr(i, n));
        i += n;
        continue;
      }
    }
    // The digits and separators of a sequence, likewise without the table.
    if (state_ == kCsi) {
      for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9') {
          AddDigit(static_cast<std::uint8_t>(c));
        } else if (c == ';') {
          NextParameter();
        } else {
          break;
        }
      }
      if (i == bytes.size()) break;
    }
    Feed(static_cast<std::uint8_t>(bytes[i++]));
  }
}

void AnsiInterpreter::AddDigit(std::uint8_t digit) {
  if (index_ >= CsiParams::kMaxCount) return;
  int& v = params_.values[index_];
  v = std::min((v < 0 ? 0 : v) * 10 + (digit - '0'), CsiParams::kMaxValue);
  params_.count = std::max(params_.count, index_ + 1);
}

void AnsiInterpreter::NextParameter() {
  // Each parameter is marked absent when a separator reaches it.
  if (index_ < CsiParams::kMaxCount && ++index_ < CsiParams::kMaxCount) params_.values[index_] = -1;
  params_.count = std::min(std::max(params_.count, index_ + 1), CsiParams::kMaxCount);
}

void AnsiInterpreter::Feed(std::uint8_t byte) {
  const Transition t = kTable[state_][byte];
  state_ = t.next;
  switch (t.action) {
    case kPrint:
      screen_.Print(byte);
      break;
    case kExecute:
      ExecuteControl(screen_, byte);
      break;
    case kEnterCsi:
      params_.values[0] = -1;
      params_.count = 0;
      params_.privateMode = false;
      index_ = 0;
      break;
    case kDigit:
      AddDigit(byte);
      break;
    case kSeparator:
      NextParameter();
      break;
    case kPrivate:
      params_.privateMode = true;
      break;
    case kDispatch:
      Dispatch(byte);
      break;
    case kEscapeGlyph:
      screen_.Print(0x1B);
      Feed(byte);
      break;
    default:
      break;
  }
}

void AnsiInterpreter::Dispatch(std::uint8_t final) {
  const auto* end = std::end(kCsiTable);
  const auto* it = std::lower_bound(std::begin(kCsiTable), end, final,
                                    [](const CsiEntry& e, std::uint8_t f) { return e.final < f; });
  if (it == end || it->final != final) return;  // unknown: dropped whole
  if (params_.privateMode && !it->allowsPrivate) return;
  it->handler(screen_, params_);
}

}  // namespace tempora
