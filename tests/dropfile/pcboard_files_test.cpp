// The PCBoard readers and writers on real files: a node directory with
// PCBOARD.SYS, PCBOARD.DAT, the USERS file and (for kind 2) USERS.SYS,
// read into the record, written back, and compared byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>

#include "dropfile/data/pcboard/pcboard_fixtures.h"
#include "dropfile/pcboard.h"
#include "dropfile/test_support.h"

namespace tempora {
namespace {

using testing::ReadAll;
using testing::ScratchDir;
using testing::StoppedClock;
using testing::WriteAll;
using namespace testing::pcboard;

// Holds one node directory with a good set of files, a stopped clock and a private set of
// environment variables. The members are public because the spoil functions in the tables below
// reach into the fixture from outside the class.
class PcboardNode : public ::testing::Test {
 public:
  // GoogleTest calls this before each test, and the table tests call it again for each row to put
  // back the files the last row changed or removed.
  void SetUp() override {
    WriteAll(dir / "PCBOARD.SYS", CallerPcboardSys().str());
    WriteAll(dir / "USERS", UsersFile());
    WriteDat({});
    Bytes usersSys = CallerUsersSys(1500, 285);
    usersSys.I16(145, 110);  // a level the USERS file's byte can hold
    WriteAll(dir / "USERS.SYS", usersSys.str());
  }

  void WriteDat(std::map<int, std::string> lines, int count = 119) {
    // emplace leaves an existing key alone, so a line passed in by the test wins over the default
    // here.
    lines.emplace(29, dir / "USERS");
    lines.emplace(78, "-1");
    lines.emplace(90, "-1");
    WriteAll(dir / "PCBOARD.DAT", PcboardDat(lines, count));
  }

  DropFileContext Context() {
    // The lookup reads env when it is called, so a test may set a variable at any time before the
    // read. A name that is not there gives an empty string. The process's real environment plays
    // no part, so a PCBDAT set on the machine cannot change a result.
    return DropFileContext{clock, [this](std::string_view name) {
                             auto it = env.find(std::string(name));
                             return it == env.end() ? std::string() : it->second;
                           }};
  }

  // Every file of the node directory, for "nothing was written" checks.
  std::map<std::string, std::string> Snapshot() const {
    // Path and content together make the comparison notice a file that was added or removed as
    // well as one whose bytes changed.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file()) files[entry.path().string()] = ReadAll(entry.path().string());
    }
    return files;
  }

  ScratchDir dir;
  // The time shows up in the files: USERS.SYS gets 16:07 when it is written back.
  StoppedClock clock{"12-22-2026", "16:07:33"};
  std::map<std::string, std::string> env;
};

TEST_F(PcboardNode, PcboardSysReadAndWrittenBack) {
  SessionRecord r;
  r.dropFilePath = dir / "PCBOARD.SYS";
  ReadPcboardSys(r, Context());

  EXPECT_EQ(r.dropFileKind, DropFileKind::PcboardSys);
  // With no PCBDAT set, the path is derived from the drop file's own by changing its last three
  // characters.
  EXPECT_EQ(r.pcbDatPath, dir / "PCBOARD.DAT");
  EXPECT_EQ(r.usersFilePath, dir / "USERS");
  EXPECT_EQ(r.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.password, "SECRET");
  EXPECT_EQ(r.pcbSysopFlag, "X");  // blank in PCBOARD.SYS, -1 on line 78
  EXPECT_EQ(r.recordLocking, -1);
  EXPECT_EQ(r.city, "SPRINGFIELD");
  EXPECT_EQ(r.lastCallDate, "03-17-95");
  EXPECT_EQ(r.minutesLeftAtEntry, 48);
  EXPECT_EQ(r.minutesUsed, 12);

  // The times, the printer flag and the call count are changed so that both PCBOARD.SYS and the
  // USERS file have something new to write.
  r.minutesLeft = 30;
  r.minutesUsed = 18;
  r.printerOn = -1;
  r.timesOn = 58;
  WritePcboardSys(r, Context());

  Bytes sys = CallerPcboardSys();
  sys.Text(2, "-1").Text(8, "X").I16(54, 18).I16(109, 30).Text(80, "FR  ");
  EXPECT_EQ(ReadAll(dir / "PCBOARD.SYS"), sys.str());
  // Records 1 and 2 untouched; record 3 written in place.
  Bytes caller = UsersRecord(0x50);
  // The call count is the 16-bit number at offset 108 of the caller's record.
  caller.I16(108, 58);
  EXPECT_EQ(ReadAll(dir / "USERS"),
            UsersRecord(0x10).str() + UsersRecord(0x30).str() + caller.str());
}

TEST_F(PcboardNode, PcbdatNamesTheConfiguration) {
  std::filesystem::create_directory(dir.path() / "conf");
  WriteAll(dir / "conf/MAIN.DAT", PcboardDat({{29, dir / "USERS"}, {78, "0"}, {90, "0"}}));
  // With the usual file gone, the read can only succeed through PCBDAT.
  std::filesystem::remove(dir / "PCBOARD.DAT");
  env["PCBDAT"] = dir / "conf/MAIN.DAT";

  SessionRecord r;
  r.dropFilePath = dir / "PCBOARD.SYS";
  ReadPcboardSys(r, Context());
  EXPECT_EQ(r.pcbDatPath, dir / "conf/MAIN.DAT");
  EXPECT_EQ(r.pcbSysopFlag, "");
  EXPECT_EQ(r.recordLocking, 0);
}

// A PCBDAT naming a device (or a FIFO) is refused at once as a missing file:
// it is never read, and never waited on.
TEST_F(PcboardNode, PcbdatNamingADeviceIsAMissingFile) {
  // This device opens without trouble and never reaches an end, so a check that only tried to open
  // the file would let an endless read begin.
  env["PCBDAT"] = "/dev/zero";
  SessionRecord r;
  r.dropFilePath = dir / "PCBOARD.SYS";
  try {
    ReadPcboardSys(r, Context());
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.errorNumber(), err::FileNotFound);
    EXPECT_EQ(f.location(), 50);
  }
}

// A Linux BBS writes lower-case names and DOS-style paths; the door derives
// PCBOARD.DAT from pcboard.sys and follows backslashes in line 29.
TEST_F(PcboardNode, LowerCaseNamesAndBackslashes) {
  std::filesystem::rename(dir / "PCBOARD.SYS", dir / "pcboard.sys");
  std::filesystem::rename(dir / "PCBOARD.DAT", dir / "pcboard.dat");
  std::filesystem::rename(dir / "USERS", dir / "users");
  // The path differs from the real file in two ways, its backslashes and the upper-case USERS, so
  // both have to be resolved when the file is opened.
  std::string dosPath = dir / "USERS";
  for (char& c : dosPath) {
    if (c == '/') c = '\\';
  }
  WriteAll(dir / "pcboard.dat", PcboardDat({{29, dosPath}, {78, "-1"}, {90, "-1"}}));

  SessionRecord r;
  r.dropFilePath = dir / "pcboard.sys";
  ReadPcboardSys(r, Context());
  // The derived name mixes cases and matches no file exactly; the read still has to find
  // pcboard.dat.
  EXPECT_EQ(r.pcbDatPath, dir / "pcboard.DAT");
  EXPECT_EQ(r.usersFilePath, dosPath);  // kept as written
  EXPECT_EQ(r.city, "SPRINGFIELD");

  // These are the values that were read, and the call count is left alone, so the USERS file must
  // come back unchanged.
  r.minutesLeft = 48;
  r.minutesUsed = 12;
  WritePcboardSys(r, Context());
  EXPECT_EQ(ReadAll(dir / "users"), UsersFile());
}

TEST_F(PcboardNode, UsersSysFindsLowerCaseNeighbours) {
  for (const char* name : {"PCBOARD.SYS", "PCBOARD.DAT", "USERS.SYS"}) {
    std::string lower(name);
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::rename(dir / name, dir / lower);
  }
  SessionRecord r;
  r.dropFilePath = dir / "users.sys";
  ReadUsersSys(r, Context());
  EXPECT_EQ(r.pcbDatPath, dir / "PCBOARD.DAT");  // the field keeps the derived name
  EXPECT_EQ(r.connectSpeed, "14400");
  r.minutesLeft = 7;
  WriteUsersSys(r, Context());
  // Offset 109 holds the minutes left, low byte first. The length is given because the text
  // contains a zero byte, where a plain literal would end.
  EXPECT_EQ(ReadAll(dir / "pcboard.sys").substr(109, 2), std::string("\x07\x00", 2));
  // The write must go to the lower-case file it found and not create a second one under the
  // derived name.
  EXPECT_FALSE(std::filesystem::exists(dir / "PCBOARD.SYS"));
}

// For this kind the caller's data comes from four files. USERS.SYS decides the name, alias,
// password and security level, PCBOARD.SYS gives the time left and the speed, and the USERS file
// the last call. Writing back then updates PCBOARD.SYS, USERS.SYS and the USERS record.
TEST_F(PcboardNode, UsersSysReadAndWrittenBack) {
  SessionRecord r;
  r.dropFilePath = dir / "USERS.SYS";
  ReadUsersSys(r, Context());

  EXPECT_EQ(r.dropFileKind, DropFileKind::UsersSys);
  EXPECT_EQ(r.pcbDatPath, dir / "PCBOARD.DAT");
  EXPECT_EQ(r.usersSysVersion, 1500);
  EXPECT_EQ(r.userName, "JOHN PUBLIC");  // from USERS.SYS, not PCBOARD.SYS
  EXPECT_EQ(r.firstName, "JOHN");
  EXPECT_EQ(r.alias, "TIMEKEEPER");
  EXPECT_EQ(r.password, "SECRET");
  EXPECT_EQ(r.securityLevel, 110);
  EXPECT_EQ(r.lastCallDate, "03-17-95");  // from the USERS file
  EXPECT_EQ(r.expirationDate, "991231");
  EXPECT_EQ(r.minutesUsed, 0);   // PCBOARD.SYS's is not taken
  EXPECT_EQ(r.pcbLanguage, "");  // nor its language
  EXPECT_EQ(r.minutesLeftAtEntry, 48);
  EXPECT_EQ(r.connectSpeed, "14400");

  r.minutesLeft = 40;
  r.minutesUsed = 22;
  r.sysopTimeAdjust = -5;
  // Changed from the 991231 that was read, so the writer has to work out a new day number for
  // USERS.SYS.
  r.expirationDate = "000101";
  WriteUsersSys(r, Context());

  Bytes sys = CallerPcboardSys();
  sys.Text(8, "X").I16(54, 22).I16(109, 40);  // the language stays " FR "
  EXPECT_EQ(ReadAll(dir / "PCBOARD.SYS"), sys.str());

  Bytes usersSys = CallerUsersSys(1500, 285);
  usersSys.I16(145, 110);
  // Offset 222 holds the expiration as a count of days in which 1 is 1 January 1900. The text
  // 000101 is taken as that day and gives 1. Offset 134 gets the clock's hours and minutes with a
  // blank behind them.
  usersSys.U8(39, 1).Text(134, "16:07 ").I16(220, 10).I16(222, 1).I32(250, 0).I32(254, 0);
  // The alias takes the 26 bytes from 259 to 284, the end of the 285-byte form.
  usersSys.Padded(259, 26, "TIMEKEEPER", ' ');
  EXPECT_EQ(ReadAll(dir / "USERS.SYS"), usersSys.str());

  // The USERS record now carries what USERS.SYS said about the caller.
  Bytes caller = UsersRecord(0x50);
  // The explicit length of 13 keeps the zero byte at the end; without it the string would stop
  // after 12 characters.
  caller.Text(61, std::string("217-555-0100\0", 13));
  caller.Padded(123, 30, "LIKES THE BANK", ' ');
  // The security level is a single byte here, which is why the fixture lowers it to 110. The
  // expiration is kept as six characters of text, not as a day number.
  caller.U8(107, 110).I16(111, 7).Text(185, "000101");
  EXPECT_EQ(ReadAll(dir / "USERS"),
            UsersRecord(0x10).str() + UsersRecord(0x30).str() + caller.str());
}

TEST_F(PcboardNode, UsersSysShortFormIsWrittenInPlace) {
  // A 258-byte USERS.SYS followed by bytes the door does not know.
  Bytes usersSys = CallerUsersSys(1400, 258);
  usersSys.I16(145, 110);
  // The extra bytes must survive, so the writer may neither cut the file to 258 bytes nor build it
  // anew from the record.
  WriteAll(dir / "USERS.SYS", usersSys.str() + "TRAILER");

  SessionRecord r;
  r.dropFilePath = dir / "USERS.SYS";
  ReadUsersSys(r, Context());
  // The alias starts at offset 259, beyond the end of this form.
  EXPECT_EQ(r.alias, "");
  r.minutesLeft = 48;
  r.minutesUsed = 12;
  WriteUsersSys(r, Context());

  // 991231 becomes 36524: the hundred years from 1900 to 1999 have 36500 days plus 24 leap days,
  // and 1 January 1900 counts as 1.
  usersSys.U8(39, 1).Text(134, "16:07 ").I16(222, 36524).I32(250, 0).I32(254, 0);
  EXPECT_EQ(ReadAll(dir / "USERS.SYS"), usersSys.str() + "TRAILER");
}

// The text 250101 does not say which century it means. Counted from 1900 like 000101 in the test
// above, it would become day 9132, in 1925. As the date was not changed in the session, the number
// already in USERS.SYS has to stay.
TEST_F(PcboardNode, UsersSysKeepsAnExpirationOfThisCentury) {
  Bytes users = UsersRecord(0x50);
  users.Text(185, "250101");
  WriteAll(dir / "USERS", UsersRecord(0x10).str() + UsersRecord(0x30).str() + users.str());
  Bytes usersSys = CallerUsersSys(1500, 285);
  usersSys.I16(145, 110).I16(222, 45657);  // 1 January 2025
  WriteAll(dir / "USERS.SYS", usersSys.str());

  SessionRecord r;
  r.dropFilePath = dir / "USERS.SYS";
  ReadUsersSys(r, Context());
  r.minutesLeft = 48;
  WriteUsersSys(r, Context());
  // 45657 is 0xB259, stored low byte first. It is above 32767, so the field must be treated as
  // unsigned.
  EXPECT_EQ(ReadAll(dir / "USERS.SYS").substr(222, 2), std::string("\x59\xb2", 2));
  // Records are 400 bytes long, so the third one starts at 800.
  EXPECT_EQ(ReadAll(dir / "USERS").substr(800 + 185, 6), "250101");
}

// One row of the test below: spoil damages the good node directory, and the remaining fields say
// which exception must come out of the read.
struct BadInput {
  const char* name;
  DropFileKind kind;
  std::function<void(PcboardNode&, SessionRecord&)> spoil;
  int errorNumber;  // -1: PcboardEnd
  int location;
  // A reference, because type_info objects cannot be copied; the ones typeid names last until the
  // program ends.
  const std::type_info& type;
  std::string notice;  // PcboardEnd only
};

TEST_F(PcboardNode, BadInputEndsTheSessionAndWritesNothing) {
  auto put = [](const std::string& path, const std::string& bytes) { WriteAll(path, bytes); };
  // Builds a PCBOARD.SYS that is good except for what the given function changes.
  auto sys = [](std::function<void(Bytes&)> f) {
    Bytes b = CallerPcboardSys();
    f(b);
    return b.str();
  };
  // Kind 1 reports its faults at location 50 and kind 2 at 0. The same damage can also end
  // differently: a short PCBOARD.SYS is fault 62 for kind 1, but for kind 2 it is a PcboardEnd
  // with a notice. A missing one is a MissingDropFile only for kind 1, where it is the drop file
  // itself.
  const BadInput cases[] = {
      {"missing PCBOARD.SYS", DropFileKind::PcboardSys,
       [](PcboardNode& n, SessionRecord&) { std::filesystem::remove(n.dir / "PCBOARD.SYS"); }, 53,
       50, typeid(MissingDropFile), ""},
      {"empty PCBOARD.SYS", DropFileKind::PcboardSys,
       [&](PcboardNode& n, SessionRecord&) { put(n.dir / "PCBOARD.SYS", ""); }, 62, 50,
       typeid(Fault), ""},
      {"PCBOARD.SYS of 127 bytes", DropFileKind::PcboardSys,
       [&](PcboardNode& n, SessionRecord&) {
         put(n.dir / "PCBOARD.SYS", CallerPcboardSys().str().substr(0, 127));
       },
       62, 50, typeid(Fault), ""},
      {"blank connect speed: no caller", DropFileKind::PcboardSys,
       [&](PcboardNode& n, SessionRecord&) {
         put(n.dir / "PCBOARD.SYS", sys([](Bytes& b) { b.Text(18, "     "); }));
       },
       -1, 0, typeid(PcboardEnd), ""},
      {"missing PCBOARD.DAT", DropFileKind::PcboardSys,
       [](PcboardNode& n, SessionRecord&) { std::filesystem::remove(n.dir / "PCBOARD.DAT"); }, 53,
       50, typeid(Fault), ""},
      {"PCBOARD.DAT of 118 lines", DropFileKind::PcboardSys,
       [](PcboardNode& n, SessionRecord&) { n.WriteDat({}, 118); }, 62, 50, typeid(Fault), ""},
      {"missing USERS file", DropFileKind::PcboardSys,
       [](PcboardNode& n, SessionRecord&) { std::filesystem::remove(n.dir / "USERS"); }, 53, 50,
       typeid(Fault), ""},
      {"USERS record beyond the end", DropFileKind::PcboardSys,
       [&](PcboardNode& n, SessionRecord&) {
         // The file has three records of 400 bytes, so record 4 would begin at 1200, exactly at
         // the end.
         put(n.dir / "PCBOARD.SYS", sys([](Bytes& b) { b.I16(23, 4); }));
       },
       62, 50, typeid(Fault), ""},
      {"USERS file ends inside the record", DropFileKind::PcboardSys,
       [&](PcboardNode& n, SessionRecord&) { put(n.dir / "USERS", UsersFile().substr(0, 1000)); },
       62, 50, typeid(Fault), ""},
      {"USERS record number 0", DropFileKind::PcboardSys,
       [&](PcboardNode& n, SessionRecord&) {
         // Record numbers count from 1. Zero and negative ones are refused with 63, apart from the
         // 62 for a record past the end.
         put(n.dir / "PCBOARD.SYS", sys([](Bytes& b) { b.I16(23, 0); }));
       },
       63, 50, typeid(Fault), ""},
      {"negative USERS record number", DropFileKind::PcboardSys,
       [&](PcboardNode& n, SessionRecord&) {
         put(n.dir / "PCBOARD.SYS", sys([](Bytes& b) { b.I16(23, -3); }));
       },
       63, 50, typeid(Fault), ""},
      {"USERS.SYS: short PCBOARD.SYS", DropFileKind::UsersSys,
       [&](PcboardNode& n, SessionRecord&) {
         put(n.dir / "PCBOARD.SYS", CallerPcboardSys().str().substr(0, 100));
       },
       -1, 0, typeid(PcboardEnd), "Error reading PCBOARD.SYS"},
      {"USERS.SYS: empty PCBOARD.SYS", DropFileKind::UsersSys,
       [&](PcboardNode& n, SessionRecord&) { put(n.dir / "PCBOARD.SYS", ""); }, -1, 0,
       typeid(PcboardEnd), "Error reading PCBOARD.SYS"},
      {"USERS.SYS: missing PCBOARD.SYS is a plain error", DropFileKind::UsersSys,
       [](PcboardNode& n, SessionRecord&) { std::filesystem::remove(n.dir / "PCBOARD.SYS"); }, 53,
       0, typeid(Fault), ""},
      {"USERS.SYS: blank connect speed", DropFileKind::UsersSys,
       [&](PcboardNode& n, SessionRecord&) {
         put(n.dir / "PCBOARD.SYS", sys([](Bytes& b) { b.Text(18, "     "); }));
       },
       -1, 0, typeid(PcboardEnd), ""},
      {"USERS.SYS missing", DropFileKind::UsersSys,
       [](PcboardNode& n, SessionRecord&) { std::filesystem::remove(n.dir / "USERS.SYS"); }, 53, 0,
       typeid(Fault), ""},
      {"USERS.SYS shorter than 258", DropFileKind::UsersSys,
       [&](PcboardNode& n, SessionRecord&) {
         put(n.dir / "USERS.SYS", CallerUsersSys(1400, 258).str().substr(0, 200));
       },
       62, 0, typeid(Fault), ""},
      {"USERS.SYS version 1500 of 258 bytes", DropFileKind::UsersSys,
       [&](PcboardNode& n, SessionRecord&) {
         // The version announces the long form, so 258 bytes, enough for version 1400, are too few
         // here.
         put(n.dir / "USERS.SYS", CallerUsersSys(1500, 258).str());
       },
       62, 0, typeid(Fault), ""},
      {"USERS.SYS: PCBOARD.DAT of 118 lines", DropFileKind::UsersSys,
       [](PcboardNode& n, SessionRecord&) { n.WriteDat({}, 118); }, 62, 0, typeid(Fault), ""},
      {"USERS.SYS: USERS record beyond the end", DropFileKind::UsersSys,
       [&](PcboardNode& n, SessionRecord&) { put(n.dir / "USERS", UsersFile().substr(0, 800)); },
       62, 0, typeid(Fault), ""},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the files the row before has spoiled; GoogleTest itself calls SetUp only once for
    // the whole table.
    SetUp();
    SessionRecord r;
    r.dropFilePath = dir / (c.kind == DropFileKind::PcboardSys ? "PCBOARD.SYS" : "USERS.SYS");
    c.spoil(*this, r);
    // Both copies are taken after spoil, so they hold the damaged state and any difference later
    // is the reader's doing.
    const SessionRecord before = r;
    const auto files = Snapshot();
    try {
      if (c.kind == DropFileKind::PcboardSys) {
        ReadPcboardSys(r, Context());
      } else {
        ReadUsersSys(r, Context());
      }
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      // The handler accepts classes derived from Fault too, so the exact type is compared. Through
      // a reference, typeid gives the type of the object that was thrown.
      EXPECT_EQ(typeid(f), c.type) << f.what();
      if (c.errorNumber >= 0) {
        EXPECT_EQ(f.errorNumber(), c.errorNumber) << f.what();
        EXPECT_EQ(f.location(), c.location);
      }
      if (const auto* end = dynamic_cast<const PcboardEnd*>(&f)) {
        EXPECT_EQ(end->notice(), c.notice);
        // The notice stays up for four seconds, and without a text there is no wait.
        EXPECT_EQ(end->noticeSeconds(), c.notice.empty() ? 0 : 4);
        EXPECT_EQ(end->exitCode(), 0);
      }
    }
    // A reader that fails halfway must not leave part of its fields behind, not even the kind.
    EXPECT_TRUE(r == before) << "a failed read changed the record";
    EXPECT_EQ(Snapshot(), files);
  }
}

// The writers touch several files in turn, so a value that does not fit has to be found before the
// first of them is written. Otherwise a fault would leave the node with new and old files side by
// side.
TEST_F(PcboardNode, WriteBackThatCannotFitWritesNoFile) {
  struct Case {
    const char* name;
    DropFileKind kind;
    std::function<void(SessionRecord&)> spoil;
    int errorNumber;
    int location;
  };
  // Level 300 and page length 256 exceed a byte. The allowance is 40000 * 1024 bytes, and 40000
  // units of 1024 are above 32767. Level 1200 does fit the 16-bit field in USERS.SYS, but not the
  // byte in the USERS record. The minutes today come to 32767 + 10 = 32777.
  const Case cases[] = {
      {"security level 300", DropFileKind::PcboardSys,
       [](SessionRecord& r) { r.securityLevel = 300; }, 6, 9930},
      {"page length 256", DropFileKind::PcboardSys, [](SessionRecord& r) { r.pageLength = 256; }, 6,
       9930},
      {"download allowance", DropFileKind::PcboardSys,
       [](SessionRecord& r) { r.downloadBytesAllowed = 40000 * 1024; }, 6, 9931},
      {"USERS.SYS: security level beyond the USERS byte", DropFileKind::UsersSys,
       [](SessionRecord& r) { r.securityLevel = 1200; }, 6, 9930},
      {"USERS.SYS: minutes today", DropFileKind::UsersSys,
       [](SessionRecord& r) {
         r.elapsedToday = 32767;
         r.sysopTimeAdjust = 10;
       },
       6, 9932},
      {"USERS file gone", DropFileKind::PcboardSys,
       [](SessionRecord& r) { r.usersFilePath += ".gone"; }, 53, 9930},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SessionRecord r;
    r.dropFilePath = dir / (c.kind == DropFileKind::PcboardSys ? "PCBOARD.SYS" : "USERS.SYS");
    if (c.kind == DropFileKind::PcboardSys) {
      ReadPcboardSys(r, Context());
    } else {
      ReadUsersSys(r, Context());
    }
    // 48 minutes were read, so this changes PCBOARD.SYS; a write made too early would show in the
    // snapshot.
    r.minutesLeft = 1;
    // Applied after the good read, so the fault can only come from the writer.
    c.spoil(r);
    const auto files = Snapshot();
    try {
      if (c.kind == DropFileKind::PcboardSys) {
        WritePcboardSys(r, Context());
      } else {
        WriteUsersSys(r, Context());
      }
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), c.errorNumber) << f.what();
      EXPECT_EQ(f.location(), c.location);
    }
    EXPECT_EQ(Snapshot(), files);
  }
}

}  // namespace
}  // namespace tempora
