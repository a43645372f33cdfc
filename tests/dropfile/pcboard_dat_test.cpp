// PCBOARD.DAT: the three lines the door uses, the 119-line minimum, and
// where the file is looked for.
#include <gtest/gtest.h>

#include <string>

#include "dropfile/data/pcboard/pcboard_fixtures.h"
#include "dropfile/pcboard.h"

namespace tempora {
namespace {

using testing::pcboard::PcboardDat;

TEST(PcboardDatDecode, UsedLines) {
  struct Case {
    const char* name;
    std::string text;
    std::string flagBefore;
    std::string usersPath;
    std::string flagAfter;
    Flag recordLocking;
  };
  // Keys are line numbers counted from 1. Only these three lines carry settings the decoder uses;
  // PcboardDat supplies the rest of the file.
  const std::map<int, std::string> base = {{29, "/bbs/main/USERS"}, {78, "-1"}, {90, "-1"}};
  // Works on a copy of the base, so one row's change does not reach the next.
  auto with = [&base](int line, std::string value) {
    auto lines = base;
    lines[line] = std::move(value);
    return lines;
  };
  const Case cases[] = {
      {"blank sysop flag and -1 become X", PcboardDat(base), "", "/bbs/main/USERS", "X", -1},
      {"line 78 0 leaves the flag blank", PcboardDat(with(78, "0")), "", "/bbs/main/USERS", "", -1},
      {"a flag from PCBOARD.SYS stays", PcboardDat(base), "S", "/bbs/main/USERS", "S", -1},
      {"line 78 parses like a number", PcboardDat(with(78, "  -1 sysop")), "", "/bbs/main/USERS",
       "X", -1},
      {"line 78 -1.5 is not -1", PcboardDat(with(78, "-1.5")), "", "/bbs/main/USERS", "", -1},
      {"line 90 must be exactly -1", PcboardDat(with(90, "-1 ")), "", "/bbs/main/USERS", "X", 0},
      {"line 90 0", PcboardDat(with(90, "0")), "", "/bbs/main/USERS", "X", 0},
      {"line 29 is not trimmed", PcboardDat(with(29, " C:\\PCB\\MAIN\\USERS ")), "",
       " C:\\PCB\\MAIN\\USERS ", "X", -1},
      {"LF line ends", PcboardDat(base, 119, "\n"), "", "/bbs/main/USERS", "X", -1},
      {"CR line ends", PcboardDat(base, 119, "\r"), "", "/bbs/main/USERS", "X", -1},
      {"last line without its end", PcboardDat(base, 118) + "setting 119", "", "/bbs/main/USERS",
       "X", -1},
      {"an empty line 119 counts", PcboardDat(base, 118) + "\r\n", "", "/bbs/main/USERS", "X", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord r;
    // Stands for the flag that PCBOARD.SYS has already put in the record before PCBOARD.DAT is
    // decoded.
    r.pcbSysopFlag = c.flagBefore;
    DecodePcboardDat(c.text, r, 50);
    EXPECT_EQ(r.usersFilePath, c.usersPath);
    EXPECT_EQ(r.pcbSysopFlag, c.flagAfter);
    EXPECT_EQ(r.recordLocking, c.recordLocking);
  }
}

TEST(PcboardDatDecode, FewerThan119LinesIsInputPastEnd) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"118 lines", PcboardDat({}, 118)},
      {"118 LF lines", PcboardDat({}, 118, "\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord r;
    try {
      DecodePcboardDat(c.text, r, 50);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), err::InputPastEnd);
      EXPECT_EQ(f.location(), 50);
    }
  }
}

TEST(PcboardDatPath, WhereTheFileIsLookedFor) {
  struct Case {
    const char* name;
    std::string dropFilePath;
    DropFileKind kind;
    std::string pcbdat;
    std::string expected;
  };
  // PCBDAT comes before anything derived from the path. For kind 1 only the extension changes, so
  // pcboard.sys becomes pcboard.DAT with its stem in lower case. The trim has to come first: with
  // a blank at the end, the last three characters would be "ys " and the result pcboard.sDAT. For
  // kind 2 the file name is replaced as a whole, and a path without a directory gives the bare
  // name.
  const Case cases[] = {
      {"PCBDAT wins", "/bbs/node1/PCBOARD.SYS", DropFileKind::PcboardSys, "/etc/pcb/PCBOARD.DAT",
       "/etc/pcb/PCBOARD.DAT"},
      {"kind 1: last three characters become DAT", "C:\\PCB\\PCBOARD.SYS", DropFileKind::PcboardSys,
       "", "C:\\PCB\\PCBOARD.DAT"},
      {"kind 1 trims the path first", " /bbs/node1/pcboard.sys ", DropFileKind::PcboardSys, "",
       "/bbs/node1/pcboard.DAT"},
      {"kind 2: the directory of USERS.SYS", "/bbs/node1/USERS.SYS", DropFileKind::UsersSys, "",
       "/bbs/node1/PCBOARD.DAT"},
      {"kind 2 in the current directory", "USERS.SYS", DropFileKind::UsersSys, "", "PCBOARD.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRecord r;
    r.dropFilePath = c.dropFilePath;
    EXPECT_EQ(PcboardDatPath(r, c.kind, c.pcbdat), c.expected);
  }
}

TEST(PcboardDatPath, PcboardSysBesideUsersSys) {
  // The directory is kept with its own separators, but the name is always put in as upper case,
  // even beside a lower-case users.sys.
  EXPECT_EQ(PcboardSysBesideUsersSys("/bbs/node1/users.sys"), "/bbs/node1/PCBOARD.SYS");
  EXPECT_EQ(PcboardSysBesideUsersSys("C:\\PCB\\USERS.SYS"), "C:\\PCB\\PCBOARD.SYS");
}

}  // namespace
}  // namespace tempora
