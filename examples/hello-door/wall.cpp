/*
 * Shows a caller the tail of a shared text file and appends their answer to it as one line.
 * RunWall drives the visit: ReadWall loads the whole file, LastLines cuts it down for the screen,
 * and after the prompt WallLine and AppendToWall store the words. The file is opened separately
 * for reading and for appending, and is the only state visits share. A failed open or append
 * throws out of RunWall.
 */
#include "wall.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace hello {
namespace {

// The wall's text, or empty when nothing was written yet. Opened without
// following a symlink: another program may have planted one in its place.
std::string ReadWall() {
  const int fd = ::open(std::string(kWallFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    throw std::runtime_error("wall.txt cannot be read");
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// One write of the whole line in append mode: callers on other nodes who
// write at the same moment never interleave their lines.
void AppendToWall(const std::string& line) {
  const int fd = ::open(std::string(kWallFile).c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("wall.txt cannot be written");
  const std::string bytes = line + "\n";
  ssize_t wrote;
  do {
    // Only an interrupted write is repeated; a short one is not continued, since the rest would be
    // a second append that another node's line could precede.
    wrote = ::write(fd, bytes.data(), bytes.size());
  } while (wrote < 0 && errno == EINTR);
  ::close(fd);
  if (wrote != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("wall.txt is full");
}

}  // namespace

std::vector<std::string> LastLines(std::string_view text, std::size_t count) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // A final line without '\n' still counts, a trailing '\n' adds no empty line, and "a\n\nb" gives
  // three lines.
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string line;
    for (const char c : text.substr(from, end - from)) {
      // The cast keeps bytes from 0x80 up, which would compare as negative where char is signed.
      if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) line += c;
    }
    lines.push_back(std::move(line));
    from = end + 1;
  }
  // With 12 lines and a count of 10, the first 2 go.
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<long>(count));
  return lines;
}

std::string WallLine(std::string_view name, std::string_view words) {
  return std::string(name) + ": " + std::string(words);
}

void RunWall(tempora::kit::Session& session) {
  const tempora::kit::Caller caller = session.caller();
  session.ClearScreen();
  session.PrintLine("{The Wall{ at @" + caller.bbsName + "@");
  session.PrintLine("");
  const std::vector<std::string> lines = LastLines(ReadWall(), kShownLines);
  if (lines.empty()) session.PrintLine("Nobody has written here yet.");
  for (const std::string& line : lines) session.PrintLine(line);
  session.PrintLine("");
  session.PrintLine("Welcome, `" + caller.name + "`. You have " +
                    std::to_string(session.MinutesLeft()) + " minutes left.");
  const std::string words =
      session.ReadLine({.maxLength = kLineLength, .prompt = "Your line (Enter to leave): "});
  // True for an empty answer as well as one of spaces only.
  if (words.find_first_not_of(' ') == std::string::npos) {
    session.PrintLine("Nothing written.");
    return;
  }
  // Comes before the time bonus, so a write that throws earns no minute.
  AppendToWall(WallLine(caller.name, words));
  session.AdjustTime(1);
  session.PrintLine("Written. A minute more for you: " + std::to_string(session.MinutesLeft()) +
                    " left.");
}

}  // namespace hello
