// The built door on a pseudo-terminal once for every drop-file format, as the
// BBS of each family starts it: the session reaches the bank's menu prompt,
// the caller quits, and the drop file is written back by its kind's writer
// (or left alone when the kind has none). What the real run leaves must be
// byte for byte what the same session leaves in-process on a clock stopped at
// the moment of the real run; the rewritten file read back must describe the
// same caller as the one the BBS wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "door_session.h"
#include "dropfile/data/pcboard/pcboard_fixtures.h"
#include "dropfile/drop_file.h"
#include "dropfile/record_dump.h"
#include "dropfile/test_support.h"
#include "harness/pty_door.h"
#include "machine/real_clock.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;
namespace pcb = tempora::testing::pcboard;
using SteadyClock = std::chrono::steady_clock;
using Files = std::map<std::string, std::string>;

const std::string kBankSettings = "300\r\n10\r\n60\r\n60\r\nS\r\n";

std::string Fixture(const char* name) { return tempora::testing::DataFile(name); }

// ---- the node files of each format ------------------------------------------

Files DoorSysFiles() { return {{"DOOR.SYS", Fixture("door.sys")}}; }
Files DorinfoFiles() { return {{"DORINFO1.DEF", Fixture("DORINFO3.DEF")}}; }
Files CallinfoFiles() { return {{"CALLINFO.BBS", Fixture("callinfo.bbs")}}; }
Files SfdoorsFiles() { return {{"SFDOORS.DAT", Fixture("sfdoors.dat")}}; }
Files UserinfoFiles() {
  return {{"USERINFO.DAT", Fixture("userinfo.dat")}, {"DOOR.SYS", Fixture("door.sys")}};
}
Files GtuserFiles() { return {{"GTUSER.BBS", Fixture("gtuser.bbs")}}; }
Files TribbsFiles() { return {{"TRIBBS.SYS", Fixture("tribbs.sys")}}; }
// A telnet line type with handle -1, as a BBS writes it for a caller it hands
// over on standard input/output.
Files Door32Files() {
  std::string file = Fixture("door32.sys");
  file.replace(file.find("\r\n5\r\n"), 5, "\r\n-1\r\n");
  return {{"DOOR32.SYS", file}};
}
Files BbsdevFiles() { return {{"BBSDEV.DRP", Fixture("bbsdev.drp")}}; }
Files PcboardFiles() {
  return {{"PCBOARD.SYS", pcb::CallerPcboardSys().str()},
          {"PCBOARD.DAT", pcb::PcboardDat({{29, "USERS"}})},
          {"USERS", pcb::UsersFile()}};
}
Files UsersSysFiles() {
  Files files = PcboardFiles();
  // A security level that fits the USERS file's byte, where it is copied.
  files["USERS.SYS"] = pcb::CallerUsersSys(1500, 285).I16(145, 110).str();
  return files;
}

struct Format {
  const char* name;
  const char* dropFile;  // configuration line 1
  Files (*files)();
  // The files the writer replaces or writes into; every other node file must
  // keep its bytes and its inode.
  std::vector<const char*> written;
  bool inPlace;  // binary records are written at their offsets, not replaced
  std::string configTail = kBankSettings;
  // Clears the record fields that the writer stores in its own form, beyond
  // the minutes used (stored as of the session's end by every writer).
  void (*writerForm)(SessionRecord&) = nullptr;
};

const Format kFormats[] = {
    {"DOOR.SYS", "DOOR.SYS", DoorSysFiles, {"DOOR.SYS"}, false},
    {"PCBOARD.SYS",
     "PCBOARD.SYS",
     PcboardFiles,
     {"PCBOARD.SYS", "USERS"},
     true,
     kBankSettings,
     // The language goes back trimmed: " FR " reads back as "FR  ".
     [](SessionRecord& r) { r.pcbLanguage.clear(); }},
    {"USERS.SYS", "USERS.SYS", UsersSysFiles, {"USERS.SYS", "PCBOARD.SYS", "USERS"}, true},
    {"DORINFO1.DEF", "DORINFO1.DEF", DorinfoFiles, {"DORINFO1.DEF"}, false},
    {"CALLINFO.BBS", "CALLINFO.BBS", CallinfoFiles, {"CALLINFO.BBS"}, false},
    {"SFDOORS.DAT", "SFDOORS.DAT", SfdoorsFiles, {"SFDOORS.DAT"}, false},
    {"USERINFO.DAT with its DOOR.SYS", "USERINFO.DAT", UserinfoFiles, {"USERINFO.DAT"}, false},
    // Port and node on configuration lines 5 and 6.
    {"GTUSER.BBS", "GTUSER.BBS", GtuserFiles, {}, false, "1\r\n2\r\n" + kBankSettings},
    {"TRIBBS.SYS", "TRIBBS.SYS", TribbsFiles, {"TRIBBS.SYS"}, false},
    {"DOOR32.SYS", "DOOR32.SYS", Door32Files, {}, false},
    {"BBSDEV.DRP", "BBSDEV.DRP", BbsdevFiles, {}, false},
};

// ---- helpers -----------------------------------------------------------------

void WriteFiles(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
}

Files ReadFiles(const fs::path& dir, const Files& names) {
  Files files;
  for (const auto& entry : names) {
    files[entry.first] = tempora::testing::ReadAll((dir / entry.first).string());
  }
  return files;
}

// Bytes as a failure message shows them: printable ASCII as is, the rest as
// \xNN.
std::string Shown(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}

// Where each file that differs first differs: its offset and the bytes around
// it in the real run's file and in the in-process run's.
std::string Differences(const Files& left, const Files& expected) {
  constexpr std::size_t kAround = 16;
  std::string text;
  for (const auto& [name, bytes] : expected) {
    const std::string& real = left.at(name);
    if (real == bytes) continue;
    std::size_t at = 0;
    while (at < real.size() && at < bytes.size() && real[at] == bytes[at]) ++at;
    const std::size_t from = at > kAround ? at - kAround : 0;
    text += "\n  " + name + " at byte " + std::to_string(at) + " (sizes " +
            std::to_string(real.size()) + " and " + std::to_string(bytes.size()) +
            "): real run \"" + Shown(std::string_view(real).substr(from, 2 * kAround)) +
            "\", in-process \"" + Shown(std::string_view(bytes).substr(from, 2 * kAround)) + "\"";
  }
  return text;
}

// The display files of the door's directory, the same for the real run and
// the in-process one.
void CopyScreens(const fs::path& dir) {
  CopyDataFiles(TEMPORA_SOURCE_DIR, dir,
                {"main.ans", "main.bbs", "payoff.ans", "payoff.bbs", "slotmach.ans"});
}

ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A moment of the local clock as the door reads it.
struct Moment {
  int year, month, day;
  double secondsOfDay;
  int minute() const { return static_cast<int>(secondsOfDay) / 60; }
  std::string dateText() const {  // mm-dd-yyyy
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
    return text;
  }
  std::string timeText() const {  // hh:mm:ss
    const int s = static_cast<int>(secondsOfDay);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
  }
};

Moment Now() {
  RealClock clock;
  const double seconds = clock.Now();
  const std::string date = clock.DateText();
  // Read again when midnight fell between the two readings.
  if (clock.Now() < seconds) return Now();
  return {std::stoi(date.substr(6)), std::stoi(date.substr(0, 2)), std::stoi(date.substr(3, 2)),
          seconds};
}

// The same session in-process: the same files, the clock stopped at `start`
// and the caller's "q" `after` seconds later. The node files it leaves.
Files InProcess(const Format& format, const Files& original, const Moment& start, double after) {
  Session s("door.cfg");
  s.clock.SetDate(start.year, start.month, start.day);
  s.clock.SetTime(start.secondsOfDay);
  CopyScreens(s.dir());
  WriteFiles(s.dir(), original);
  s.WriteFile("door.cfg", ConfigText(format.dropFile, "Quill BBS", format.configTail));
  s.line.TypeAfter(after, "q");
  EXPECT_EQ(s.RunProgram(), 0);
  // Its clock moved only while the door waited for the "q" (a caller whose
  // time is up is let go at the prompt without it), as the real run's did: a
  // pause of its own ("File not found!", say) would carry the session into a
  // minute the real run never reached.
  const double waitedForQ = s.line.Pending() == 0 ? after : 0;
  EXPECT_NEAR(s.clock.TimeWaited(), waitedForQ, 1e-6) << s.line.Sent();
  EXPECT_TRUE(s.ErrorLog().empty());
  return ReadFiles(s.dir(), original);
}

// The drop file's record as the reader gives it at `moment`, with
// `minutesUsed` fewer minutes left.
std::string ReadBack(const fs::path& dir, const Format& format, const Moment& moment,
                     int minutesUsed = 0) {
  tempora::testing::StoppedClock clock(moment.dateText(), moment.timeText());
  DropFileContext context{clock, [](std::string_view) { return std::string(); }};
  context.configPort = 1;
  context.configNode = 2;
  // Relative paths, as in the door's own directory (PCBOARD.DAT names the
  // USERS file relative to it too).
  ScopedChdir here(dir);
  SessionRecord record;
  record.dropFilePath = format.dropFile;
  ReadDropFile(KindForPath(format.dropFile), record, context);
  // The kept raw bytes of the binary records are the files themselves,
  // compared separately.
  record.pcboard = {};
  record.minutesUsed = 0;
  record.minutesLeftAtEntry = static_cast<std::int16_t>(record.minutesLeftAtEntry - minutesUsed);
  if (format.writerForm != nullptr) format.writerForm(record);
  return tempora::testing::RecordDump(record);
}

TEST(FormatsRealRunTest, EveryFormatReachesTheMenuQuitsAndIsWrittenBackByItsWriter) {
  const std::string binary = RunnableDoorBinary();
  if (binary.empty()) GTEST_SKIP() << "no door binary";
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    TempDir dir;
    CopyScreens(dir.path());
    const Files original = format.files();
    WriteFiles(dir.path(), original);
    std::ofstream(dir.path() / "door.cfg", std::ios::binary)
        << ConfigText(format.dropFile, "Quill BBS", format.configTail);
    std::map<std::string, ino_t> inodes;
    for (const auto& entry : original) inodes[entry.first] = Inode(dir.path() / entry.first);

    const Moment start = Now();
    const auto started = SteadyClock::now();
    DoorOnPty door(dir.path(), binary, "door.cfg");
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10)) << door.output();
    ASSERT_TRUE(door.Write("q"));
    ASSERT_EQ(door.WaitExit(10), 0) << door.output();
    const Moment end = Now();
    const double lasted = std::chrono::duration<double>(SteadyClock::now() - started).count();
    EXPECT_FALSE(fs::exists(dir.path() / "ARCHWY.ERR"))
        << tempora::testing::ReadAll((dir.path() / "ARCHWY.ERR").string());

    const Files left = ReadFiles(dir.path(), original);
    // In-process, on the clock of the real run. A run that spans the turn of
    // a minute may have read the clock on either side of it at each step.
    std::vector<Files> expected = {InProcess(format, original, start, lasted)};
    if (end.minute() != start.minute()) {
      expected.push_back(InProcess(format, original, start, 0));
      expected.push_back(InProcess(format, original, start, end.secondsOfDay - start.secondsOfDay));
      expected.push_back(InProcess(format, original, end, 0));
    }
    bool matched = false;
    for (const Files& files : expected) matched = matched || files == left;
    std::string differing;
    for (const auto& [name, bytes] : expected.front()) {
      if (left.at(name) != bytes) differing += " " + name;
    }
    std::string differences;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      differences += "\nagainst in-process run " + std::to_string(i + 1) + " of " +
                     std::to_string(expected.size()) + ":" + Differences(left, expected[i]);
    }
    EXPECT_TRUE(matched) << "differ from the in-process run's:" << differing << differences
                         << "\nreal run from " << start.timeText() << " to " << end.timeText()
                         << ", " << lasted << " s";

    for (const auto& [name, bytes] : original) {
      SCOPED_TRACE(name);
      const std::string& file = name;  // a lambda may not capture a structured binding (C++17)
      const bool written =
          std::find_if(format.written.begin(), format.written.end(),
                       [&](const char* w) { return file == w; }) != format.written.end();
      if (!written) {
        EXPECT_EQ(left.at(name), bytes) << "not the writer's file";
        EXPECT_EQ(Inode(dir.path() / name), inodes[name]);
      } else if (format.inPlace) {
        EXPECT_EQ(Inode(dir.path() / name), inodes[name]) << "written at its offsets";
        EXPECT_EQ(left.at(name).size(), bytes.size());
      } else {
        EXPECT_NE(Inode(dir.path() / name), inodes[name]) << "replaced by a new file";
      }
    }

    // The written file read back describes the caller the BBS described,
    // less the minute the run used when the clock turned one during it.
    TempDir originalDir;
    WriteFiles(originalDir.path(), original);
    const std::string after = ReadBack(dir.path(), format, end);
    const int minutesUsed =
        end.minute() != start.minute() && after != ReadBack(originalDir.path(), format, end) ? 1
                                                                                             : 0;
    EXPECT_EQ(after, ReadBack(originalDir.path(), format, end, minutesUsed));
  }
}

}  // namespace
}  // namespace tempora::test
