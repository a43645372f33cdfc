// The console driver on arbitrary bytes: the cursor stays on the screen, and
// the screen does not depend on where the bytes were cut into writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_input.h"
#include "machine/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = tempora::fuzz::TextOf(data, size, 1);
  tempora::Console whole, pieces;
  whole.SetWindow(1, 23);
  pieces.SetWindow(1, 23);
  whole.Write(bytes);
  // The first byte chooses the length of the pieces.
  const std::size_t step = 1 + data[0] % 16;
  for (std::size_t i = 0; i < bytes.size(); i += step) pieces.Write(bytes.substr(i, step));
  if (!(whole.Cells() == pieces.Cells()) || whole.CursorRow() != pieces.CursorRow() ||
      whole.CursorCol() != pieces.CursorCol())
    std::abort();
  if (whole.CursorRow() < 1 || whole.CursorRow() > tempora::kScreenRows || whole.CursorCol() < 1 ||
      whole.CursorCol() > tempora::kScreenCols)
    std::abort();
  return 0;
}
