// Display files: a text file line by line with a pause every 21 lines (or in
// one piece when it moves the cursor), and a raw file in 256-byte blocks.
// The local copy goes through the console device, which interprets the
// escape sequences, and the caller gets the same bytes.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "door/display_file_text.h"
#include "door/door.h"
#include "door/locations.h"
#include "dropfile/text_lines.h"
#include "machine/clock.h"
#include "machine/fault.h"
#include "machine/files.h"
#include "machine/helpers.h"
#include "machine/sysop_note.h"

namespace tempora {
namespace {

constexpr int kPageLines = 21;
// How often the sysop's view catches up while a raw file runs, and how
// many of its bytes go to the caller in one write.
constexpr double kViewRedrawSeconds = 0.05;
constexpr std::size_t kSendBytes = 16384;
constexpr std::size_t kBlockBytes = 256;

// Calls `each` with every line of the open display file, up to its first
// ^Z, reading the file a chunk at a time from its start: a huge file costs
// no more memory than its longest line. `each` returns false to stop early.
template <typename EachLine>
void ForEachDisplayLine(const UniqueFd& file, EachLine each) {
  try {
    DisplayLineSplitter splitter;
    std::vector<std::byte> chunk(kSendBytes);
    std::string line;
    for (off_t offset = 0;;) {
      const std::size_t got = PreadFull(file.get(), std::span(chunk), offset);
      std::string_view part(reinterpret_cast<const char*>(chunk.data()), got);
      const std::size_t eof = part.find(kEndOfFile);
      splitter.Feed(part.substr(0, eof));
      offset += static_cast<off_t>(got);
      const bool last = got < chunk.size() || eof != std::string_view::npos;
      if (last) splitter.Finish();
      while (splitter.Next(line)) {
        if (!each(line)) return;
      }
      if (last) return;
    }
  } catch (Fault& f) {
    if (f.location() == 0) f.setLocation(loc::kShowTextFile);
    throw;
  }
}

}  // namespace

void Door::FileNotFound() {
  display.NewLines(1);
  display.PutText("File not found!", {.fore = 12, .back = 0, .beep = 1, .lineEnd = 1, .centre = 1});
  Pause(2, false);
}

// The door's own directory first; then the installed copies, so that a
// sysop who has not copied the display files yet still gets the screens.
// The caller is only told "File not found!"; the sysop's note names the file.
// The file is opened once, for the test and the reading both.
RegularFile Door::FindDisplayFile(std::string_view path) {
  const std::string name(TrimBlanks(path));
  if (!name.empty()) {
    if (RegularFile file = OpenRegularFile(name)) return file;
  }
  const std::string& fallback = machine_.displayFileFallback;
  if (!fallback.empty() && !name.empty() && name.front() != '/') {
    if (RegularFile file = OpenRegularFile(fallback + "/" + name)) return file;
  }
  SysopNote("display file not found: " + name +
            (fallback.empty() ? std::string() : " (nor in " + fallback + ")"));
  return {};
}

namespace {

// What the first pass over a display file found: whether it moves the
// cursor, and its lines when the screen is no larger than kSendBytes (a
// larger one is read again for drawing, so that it is never held whole).
struct DisplayFileScan {
  bool cursorMoves = false;
  bool keptWhole = true;
  std::vector<std::string> kept;

  // Calls `each` for every line, from memory or from the file, until it
  // answers false.
  template <class Each>
  void ForEachLine(const UniqueFd& fd, Each each) const {
    if (!keptWhole) return ForEachDisplayLine(fd, each);
    for (const std::string& line : kept) {
      if (!each(line)) return;
    }
  }
};

DisplayFileScan ScanDisplayFile(const UniqueFd& fd) {
  DisplayFileScan scan;
  std::size_t keptBytes = 0;
  ForEachDisplayLine(fd, [&](const std::string& line) {
    scan.cursorMoves = scan.cursorMoves || HasCursorMovement(std::string_view(line));
    if (scan.keptWhole) {
      keptBytes += line.size();
      scan.keptWhole = keptBytes <= kSendBytes;
      if (scan.keptWhole) scan.kept.push_back(line);
    }
    return scan.keptWhole || !scan.cursorMoves;
  });
  return scan;
}

}  // namespace

void Door::ShowTextFile(std::string_view path) {
  const RegularFile file = FindDisplayFile(path);
  if (!file) {
    FileNotFound();
    return;
  }
  display.ClearScreen(0);
  const DisplayFileScan scan = ScanDisplayFile(file.fd);
  const EachDisplayLine eachLine = [&](const DisplayLineVisitor& each) {
    scan.ForEachLine(file.fd, each);
  };
  if (scan.cursorMoves) {
    DrawScreenFile(eachLine);
  } else {
    DrawPagedFile(eachLine);
  }
  machine_.console.Flush();
}

// A screen drawn with cursor movement only works in one piece: its lines run
// on without their line ends, then one line end (a NUL for the caller). The
// caller gets it in writes of up to kSendBytes.
void Door::DrawScreenFile(const EachDisplayLine& eachLine) {
  Console& console = machine_.console;
  const bool local = record.localDisplay == -1;
  std::string pending;
  int lines = 0;
  // The sysop's terminal gets the screen as one update.
  const Console::Batch batch(console);
  eachLine([&](const std::string& line) {
    if (local) console.Write(line);
    pending += line;
    if (pending.size() >= kSendBytes) {
      display.SendRemote(pending);
      pending.clear();
    }
    ++lines;
    return true;
  });
  if (local) console.Write("\r\n");
  display.SendRemote(pending + '\0');
  display.MoveTo(lines, display.CursorCol());
}

// Plain text goes a line at a time, with a pause after every page.
void Door::DrawPagedFile(const EachDisplayLine& eachLine) {
  Console& console = machine_.console;
  const bool local = record.localDisplay == -1;
  int page = 1;
  eachLine([&](const std::string& line) {
    if (local) {
      console.SetAttribute(MakeAttribute(15, 0));
      console.Write(line + "\r\n");
    }
    display.SendRemote(line + '\0' + kCrLf);
    display.MoveTo(display.CursorRow() + 1, 1);
    if (++page > kPageLines) {
      if (WaitForEnterOrExit()) return false;
      page = 1;
      display.ClearScreen(0);
    }
    return true;
  });
}

void Door::ShowRawFile(std::string_view path) {
  const RegularFile file = FindDisplayFile(path);
  if (!file) {
    FileNotFound();
    return;
  }
  Console& console = machine_.console;
  console.SetWindow(1, kScreenRows);
  // The file is streamed, a chunk at a time, so a huge one costs no memory.
  // It is sent up to its first ^Z; one without any loses its last byte, as
  // the 256-byte blocks of RawBlocks do.
  std::size_t limit = RawSendLength(static_cast<std::size_t>(file.length));
  // The sysop's view is redrawn a few times a second while the file runs,
  // not after every block: a redraw of the scrolled screen costs far more
  // than the block it shows. The caller gets each chunk in one write: the
  // same bytes, without a system call and a carrier test for every 256.
  Clock& clock = machine_.clock;
  double drawn = clock.Now();
  std::vector<std::byte> chunk(kSendBytes);
  for (std::size_t offset = 0; offset < limit;) {
    const std::size_t want = std::min(chunk.size(), limit - offset);
    std::size_t got = 0;
    try {
      got = PreadFull(file.fd.get(), std::span(chunk.data(), want), static_cast<off_t>(offset));
    } catch (Fault& f) {
      if (f.location() == 0) f.setLocation(loc::kShowRawFile);
      throw;
    }
    if (got == 0) break;  // the file shrank meanwhile
    std::string_view part(reinterpret_cast<const char*>(chunk.data()), got);
    if (const std::size_t eof = part.find(kEndOfFile); eof != std::string_view::npos) {
      part = part.substr(0, eof);
      limit = offset + eof;
    }
    for (std::size_t from = 0; from < part.size(); from += kBlockBytes) {
      (void)machine_.keyboard.ReadKey();  // a local key is discarded
      if (record.localDisplay != -1) continue;
      console.WriteUnflushed(part.substr(from, kBlockBytes));
      const double now = clock.Now();
      if (now - drawn >= kViewRedrawSeconds || now < drawn) {  // now < drawn: past midnight
        console.Flush();
        drawn = now;
      }
    }
    display.SendRemote(part);
    offset += got;
  }
  console.SetWindow(1, kLastTextRow);
  // The file ran in the whole screen: one that clears it (the payoff
  // screen's ESC [2J) cleared the sysop's status rows too. They are drawn
  // again at once rather than at the next key or 30-second mark, and the
  // cursor goes back where the file left it.
  const int row = console.CursorRow();
  const int col = console.CursorCol();
  display.RefreshStatus();
  console.SetCursor(row, col);
  console.Flush();
}

}  // namespace tempora
