#include "harness/session.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/tempora.h"

namespace tempora::test {

ScopedChdir::ScopedChdir(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

// Hands the door the scripted line and notes what it was chosen for.
class Session::Lines final : public LineProvider {
 public:
  explicit Lines(Session& session) : session_(session) {}
  Line& Select(const SessionRecord& record) override {
    ++session_.selections_;
    session_.selectedFor_ = record;
    return session_.line;
  }

 private:
  Session& session_;
};

Session::Session(std::string commandLine)
    : commandLine_(std::move(commandLine)), lines_(std::make_unique<Lines>(*this)) {
  // A door that spins instead of waiting fails its test rather than hang it.
  clock.SetWaitLimit(200000);
}

Session::~Session() = default;

Machine Session::MakeMachine() {
  Machine machine{*lines_,
                  console,
                  keyboard,
                  clock,
                  nullptr,
                  nullptr,
                  [this] { return hungUpAt && clock.Time() >= *hungUpAt; },
                  nullptr,
                  [this](std::string_view note) { failureNotes.emplace_back(note); }};
  machine.displayFileFallback = displayFileFallback;
  machine.environment = [this](std::string_view name) {
    auto it = environment.find(name);
    return it != environment.end() ? it->second : std::string();
  };
  return machine;
}

Door& Session::door() {
  if (!door_) door_ = std::make_unique<Door>(MakeMachine(), commandLine_);
  return *door_;
}

bool Session::Run(const std::function<void(Door&)>& body) {
  Door& d = door();
  ScopedChdir here(runIn.empty() ? dir() : runIn);
  try {
    body(d);
  } catch (const SessionEnd&) {
    ended_ = true;
  }
  return ended_;
}

int Session::RunProgram() {
  ScopedChdir here(runIn.empty() ? dir() : runIn);
  int code = -1;
  try {
    code = RunTempora(MakeMachine(), commandLine_);
    ended_ = true;
  } catch (const SessionEnd& end) {
    // RunTempora catches its own ends; one that escapes is still an end.
    ended_ = true;
    code = end.exitCode;
  }
  return code;
}

void Session::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(dir() / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

std::optional<std::string> Session::ReadFile(std::string_view name) const {
  std::ifstream in(dir() / std::string(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Session::HasFile(std::string_view name) const {
  return std::filesystem::exists(dir() / std::string(name));
}

std::vector<std::string> Session::ErrorLog() const {
  std::vector<std::string> lines;
  const std::optional<std::string> log = ReadFile("ARCHWY.ERR");
  if (!log) return lines;
  std::size_t start = 0;
  while (start < log->size()) {
    std::size_t end = log->find("\r\n", start);
    if (end == std::string::npos) end = log->size();
    lines.push_back(log->substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Session::ScreenText(int first, int last) const {
  return console.Cells().text_dump(first, last);
}

std::string ConfigText(std::string_view dropFilePath, std::string_view bbsName,
                       std::string_view tail) {
  std::string text;
  for (std::string_view line :
       {dropFilePath, bbsName, std::string_view("Rowan"), std::string_view("Vale")}) {
    text += line;
    text += "\r\n";
  }
  text += tail;
  return text;
}

std::vector<std::string> DoorSysLines() {
  return {
      "COM1:",            // 1 port
      "38400",            // 2 connect speed
      "8",                // 3 data bits
      "1",                // 4 node
      "38400",            // 5 locked speed
      "Y",                // 6 local display
      "N",                // 7 printer
      "N",                // 8 page bell
      "N",                // 9 caller alarm
      "Ada Quill",        // 10 name
      "Port Vesta, OR",   // 11 city
      "503-555-0142",     // 12 home phone
      "503-555-0199",     // 13 data phone
      "SECRET7",          // 14 password
      "110",              // 15 security level
      "42",               // 16 times on
      "03/14/95",         // 17 last call
      "2700",             // 18 seconds left
      "45",               // 19 minutes left
      "GR",               // 20 graphics
      "24",               // 21 page length
      "N",                // 22 expert
      "1,2,5",            // 23 conferences
      "2",                // 24 conference
      "12/31/99",         // 25 expiration
      "17",               // 26 record number
      "Z",                // 27 protocol
      "12",               // 28 uploads
      "340",              // 29 downloads
      "150",              // 30 kB today
      "2048",             // 31 kB limit
      "04/01/70",         // 32 birth date
      "",                 // 33 main directory (none: the file is written back with 32 lines)
      "",                 // 34 gen directory
      "Rowan Vale",       // 35 sysop
      "Inkwell",          // 36 alias
      "02:30",            // 37 event time
      "Y",                // 38 error-corrected
      "Y",                // 39 ANSI
      "Y",                // 40 record locking
      "7",                // 41 default colour
      "0",                // 42 time credits
      "03/10/95",         // 43 last scan
      "11:50",            // 44 logon time
      "09:12",            // 45 last call time
      "20",               // 46 files per day
      "3",                // 47 files today
      "5120",             // 48 kB up
      "20480",            // 49 kB down
      "Likes the slots",  // 50 comment
      "6",                // 51 doors opened
      "9",                // 52 messages left
  };
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace tempora::test
