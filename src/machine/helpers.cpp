/*
 * Answers version and file queries with fixed or tested values, draws on the local console and
 * packs colour attributes. The drawing routines hold a Console::Batch for all their writes and use
 * 1-based rows and columns.
 */
#include "machine/helpers.h"

#include <string>

#include "machine/console.h"
#include "machine/files.h"
#include "machine/font8x8.h"

namespace tempora {

void DosVersion(int& major, int& minor) {
  major = 7;
  minor = 0;
}

void DesqviewVersion(int& major, int& minor) {
  major = 0;
  minor = 0;
}

void WindowsVersion(int& major, int& minor) {
  major = 0;
  minor = 0;
}

int FileExists(std::string_view name) {
  // The name ends at its first NUL. DOS names stopped at 79 characters; POSIX
  // paths do not, so a long path is tested whole.
  name = name.substr(0, name.find('\0'));
  if (name.empty()) return 0;
  return OpenRegularFile(std::string(name)) ? -1 : 0;
}

void BigBanner(Console& console, std::string_view text, std::string_view fill, int row, int col,
               std::uint8_t attr) {
  // The cast keeps fill bytes above 127 positive, as the CP437 codes they are.
  const std::uint8_t dot = fill.empty() ? 219 : static_cast<std::uint8_t>(fill[0]);
  const Console::Batch batch(console);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto code = static_cast<std::uint8_t>(text[k]);
    if (code >= kFont8x8.size()) continue;  // the font has no picture for it
    const Glyph8x8& glyph = kFont8x8[code];
    // Taken from the index in the text, so a skipped code still leaves an 8-column gap.
    const int left = col + 8 * static_cast<int>(k);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Bit 7 is the leftmost dot of a glyph row.
        if ((glyph[y] & (0x80 >> x)) == 0) continue;
        const int r = row + y, c = left + x;
        if (r < 1 || r > kScreenRows || c < 1 || c > kScreenCols) continue;
        console.SetCursor(r, c);
        console.PutCell(r, c, dot, attr);
      }
    }
  }
}

void LocalBackspace(Console& console, int& row, int& col) {
  row = console.CursorRow();
  col = console.CursorCol();
  // At row 1, column 1 neither branch applies, and that cell itself is blanked.
  if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = kScreenCols;
  }
  const Console::Batch batch(console);
  console.SetCursor(row, col);
  console.Teletype(' ');
}

std::uint8_t MakeAttribute(int foreground, int background) {
  // Foreground 16 becomes bit 7: foreground 30 on background 1 gives 128 + 16 + 14 = 0x9E.
  // Background 9 with foreground 14 gives the same byte, which SplitAttribute reads back as 30 and
  // 1.
  return static_cast<std::uint8_t>((foreground & 16) * 8 | (background & 15) * 16 |
                                   (foreground & 15));
}

void SplitAttribute(int& foreground, int& background, std::uint8_t attribute) {
  foreground = (attribute & 15) | ((attribute >> 3) & 16);
  background = (attribute >> 4) & 7;
}

}  // namespace tempora
