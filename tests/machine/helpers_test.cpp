// The small machine routines: attributes, file test, backspace, banner.
#include "machine/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/console.h"
#include "machine/fault.h"
#include "machine/font8x8.h"

namespace tempora {
namespace {

TEST(AttributeTest, SplitGivesBackWhatMakeTook) {
  // The 32 foregrounds and 8 backgrounds make 256 pairs, as many as a byte has values. Getting
  // both numbers back for each pair shows that no two pairs share an attribute byte.
  for (int f = 0; f <= 31; ++f) {
    for (int b = 0; b <= 7; ++b) {
      SCOPED_TRACE("f=" + std::to_string(f) + " b=" + std::to_string(b));
      // Starting at -1, outside both ranges, makes a result that SplitAttribute failed to set show
      // up as a mismatch.
      int f2 = -1, b2 = -1;
      SplitAttribute(f2, b2, MakeAttribute(f, b));
      EXPECT_EQ(f2, f);
      EXPECT_EQ(b2, b);
    }
  }
}

TEST(AttributeTest, KnownBytes) {
  // Foreground 31 is 16 + 15: the 16 becomes bit 7 of the byte, the 15 stays in the low four bits,
  // and the background goes in between. So 128 + 4 * 16 + 15 = 207, and below 1 * 16 + 14 = 30.
  EXPECT_EQ(MakeAttribute(31, 4), 207);  // blinking bright white on red
  EXPECT_EQ(MakeAttribute(14, 1), 30);
  int f = 0, b = 0;
  SplitAttribute(f, b, 207);
  EXPECT_EQ(f, 31);
  EXPECT_EQ(b, 4);
}

TEST(VersionTest, ReadsAsDosSevenWithoutMultitaskers) {
  int major = -1, minor = -1;
  DosVersion(major, minor);
  EXPECT_EQ(major, 7);
  EXPECT_EQ(minor, 0);
  DesqviewVersion(major, minor);
  // One number stands for both parts, so a single check covers them. The 7 left over from
  // DosVersion would give 700 here if the call did not overwrite major.
  EXPECT_EQ(major * 100 + minor, 0);
  WindowsVersion(major, minor);
  EXPECT_EQ(major * 100 + minor, 0);
}

TEST(FileExistsTest, Cases) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tempora-fe-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "main.ans").string();
  std::ofstream(file) << "x";
  const std::string unreadable = (dir / "locked").string();
  std::ofstream(unreadable) << "x";
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  const bool root = ::geteuid() == 0;  // root reads files without permission bits
  const std::string fifo = (dir / "fifo").string();
  // This has to stop the test on failure: without the FIFO its case would still get 0, but only as
  // one more missing file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::string path;
    int expected;
  };
  // The answers are -1 for true and 0 for false. Names holding a NUL are built with an explicit
  // length, since a plain literal would stop at the NUL. The five bytes added to main.ans start
  // with one, so the lookup must still find main.ans.
  const Case cases[] = {
      {"existing file", file, -1},
      {"empty name", "", 0},
      {"missing file", (dir / "missing.ans").string(), 0},
      {"missing directory", (dir / "nodir" / "x").string(), 0},
      {"a directory is no file", dir.string(), 0},
      {"name ends at its first NUL", file + std::string("\0junk", 5), -1},
      {"only a NUL", std::string("\0", 1), 0},
      {"long missing name", "/" + std::string(100, 'z'), 0},
      {"unreadable file", unreadable, root ? -1 : 0},
      {"a FIFO is no file (and is not waited on)", fifo, 0},
      {"a device is no file", "/dev/zero", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(c.path), c.expected);
  }
  std::filesystem::remove_all(dir);
}

TEST(FileExistsTest, LongPathsAreWholePaths) {
  // A DOS name stopped at 79 characters; a POSIX path is longer than that
  // often enough (a BBS's node directories), so the whole path counts.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("tempora-" + std::to_string(::getpid()) + std::string(90, 'd'));
  std::filesystem::create_directories(dir);
  const std::string name = (dir / "DOOR.SYS").string();
  // Guards the premise: if the path were short, the checks below would say nothing about names
  // beyond 79 characters.
  ASSERT_GT(name.size(), 100u);
  std::ofstream(name) << "x";
  EXPECT_EQ(FileExists(name), -1);
  // More than 21 characters are cut off, which takes away all of "/DOOR.SYS" and part of the
  // directory name. What is left names no regular file, so a lookup that shortened the name could
  // not have given the -1 above.
  EXPECT_EQ(FileExists(name.substr(0, 79)), 0);
  std::filesystem::remove_all(dir);
}

TEST(LocalBackspaceTest, Cases) {
  struct Case {
    const char* name;
    int row, col, expectRow, expectCol;
  };
  const Case cases[] = {
      {"inside a row", 5, 10, 5, 9},
      {"column 1 goes to column 80 above", 5, 1, 4, 80},
      {"top-left corner stays", 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    // Filling the screen with x makes the blank left by the backspace visible. The count is 1999,
    // one short of the 2000 cells, so nothing is written to the bottom right cell.
    console.Write("\x1b[1;1H" + std::string(25 * 80 - 1, 'x'));
    console.SetCursor(c.row, c.col);
    // The starting position comes from the console's cursor; row and col only take the result.
    // From 5,1 they become 4,80, and the blank written there carries the cursor on to 5,1, which
    // the last check reads as 501.
    int row = 0, col = 0;
    LocalBackspace(console, row, col);
    EXPECT_EQ(row, c.expectRow);
    EXPECT_EQ(col, c.expectCol);
    EXPECT_EQ(console.Cells().at(row, col).ch, ' ');
    // The teletype blank moved the cursor past the blanked cell.
    EXPECT_EQ(
        console.CursorRow() * 100 + console.CursorCol(),
        c.expectCol == 80 ? (c.expectRow + 1) * 100 + 1 : c.expectRow * 100 + c.expectCol + 1);
  }
}

TEST(BigBannerTest, DrawsSetDotsOnlyAndClips) {
  Console console;
  // Two glyphs of eight columns cover these 16 cells. Only the top glyph row gets a background of
  // dots, which shows whether clear font bits overwrite what was there.
  console.PutRun(8, 20, std::string(16, '.'), 0x07);
  // The fill has two characters, yet the checks below expect '#' alone, so just the first one is
  // used.
  BigBanner(console, "I!", "#x", 8, 20, 207);
  // The glyphs are the font's own: each set dot a '#' in the attribute.
  for (int y = 0; y < 8; ++y) {
    for (int k = 0; k < 2; ++k) {
      const std::uint8_t rowBits = kFont8x8[static_cast<unsigned char>("I!"[k])][y];
      // The highest bit is the leftmost dot: x = 0 tests 0x80 and x = 7 tests 0x01. The second
      // glyph starts eight columns on, at column 28.
      for (int x = 0; x < 8; ++x) {
        const Cell& cell = console.Cells().at(8 + y, 20 + 8 * k + x);
        if ((rowBits & (0x80 >> x)) != 0) {
          EXPECT_EQ(cell, (Cell{'#', 207}));
        } else if (y == 0) {
          EXPECT_EQ(cell, (Cell{'.', 0x07}));  // clear dots leave the cell as it was
        } else {
          EXPECT_EQ(cell, (Cell{' ', 0x07}));
        }
      }
    }
  }
  EXPECT_EQ(console.Cells().text_dump(8, 15),
            "                   ..####.....##...\n"
            "                      ##     ####\n"
            "                      ##     ####\n"
            "                      ##      ##\n"
            "                      ##      ##\n"
            "                      ##\n"
            "                     ####     ##\n"
            "\n");
  Console edge;
  // From column 77 four columns of the A fit, and the B would start at column 85, wholly outside.
  // From row 20 six of the eight glyph rows fit.
  BigBanner(edge, "AB", "", 20, 77, 0x07);  // off the right and bottom edges: clipped
  EXPECT_EQ(edge.Cells().at(23, 77).ch,
            219);  // the bar of the A; an empty fill gives the full block
  // Dots that wrapped round an edge, or a scroll caused by the rows below 25, would leave
  // something in these rows.
  EXPECT_EQ(edge.Cells().text_dump(1, 19), std::string(19, '\n'));
}

TEST(ErrorNumberTest, FileErrorsMapToTheRunTimeNumbers) {
  struct Case {
    int e, number;
  };
  // The number 12345 stands for an error without an entry of its own, which must fall back to the
  // same result as EIO.
  const Case cases[] = {{ENOENT, err::FileNotFound},   {ENOTDIR, err::PathNotFound},
                        {EACCES, err::PathFileAccess}, {EROFS, err::PathFileAccess},
                        {ENOSPC, err::DiskFull},       {EBADF, err::BadFileNumber},
                        {EIO, err::DeviceIo},          {12345, err::DeviceIo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    EXPECT_EQ(ErrorNumberFromErrno(c.e), c.number);
  }
}

}  // namespace
}  // namespace tempora
