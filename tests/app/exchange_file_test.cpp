/*
 * Checks how a signed number of minutes is added to the running total in the exchange file, and
 * that the rest of the file survives. Expected files are built by hand from Pattern and PutTotal,
 * then compared byte for byte with what ReportToExchange leaves on disk. The path and the record
 * codec are tested first, then single reports, a running sum, faults, and many workers reporting
 * to one file. Each test that touches the disk works in its own ScratchDir.
 */
#include "app/exchange_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/account_test_support.h"
#include "machine/fault.h"

namespace tempora {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Neighbouring bytes differ and none is zero at the sizes used here (100 bytes end at 0xE3), so a
// shifted, lost or zeroed byte shows up in a comparison.
std::vector<std::byte> Pattern(std::size_t n) {
  std::vector<std::byte> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::byte>(0x80 + i);
  return bytes;
}

// Writes the total low byte first at offset 0 and the flags at offset 33, so the vector needs at
// least 34 bytes. Going through uint16_t keeps the shift free of sign bits: -10 is 0xFFF6 and is
// stored as F6 FF.
void PutTotal(std::vector<std::byte>& bytes, std::int16_t total, std::uint8_t flags) {
  bytes[0] = static_cast<std::byte>(static_cast<std::uint16_t>(total) & 0xFF);
  bytes[1] = static_cast<std::byte>(static_cast<std::uint16_t>(total) >> 8);
  bytes[33] = static_cast<std::byte>(flags);
}

TEST(ExchangeFilePath, JoinsWithOneSlashAndTurnsBackslashes) {
  struct Case {
    const char* mainDirPath;
    const char* path;
  };
  const Case cases[] = {
      {"", "/nwork/doors.tmp"},
      {"C:\\BBS", "C:/BBS/nwork/doors.tmp"},
      {"C:\\BBS\\", "C:/BBS/nwork/doors.tmp"},
      {"/srv/bbs", "/srv/bbs/nwork/doors.tmp"},
      {"/srv/bbs/", "/srv/bbs/nwork/doors.tmp"},
      {"/", "/nwork/doors.tmp"},
      {"bbs", "bbs/nwork/doors.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mainDirPath);
    EXPECT_EQ(ExchangeFilePath(c.mainDirPath), c.path);
  }
}

TEST(ExchangeRecord, DecodeThenEncodeKeepsEveryByte) {
  const std::vector<std::byte> pattern = Pattern(42);
  const std::span<const std::byte, 42> bytes(pattern.data(), 42);
  const ExchangeRecord record = DecodeExchangeRecord(bytes);
  // Bytes 0x80 0x81 read low byte first give 0x8180, a negative total, so the sign has to survive
  // the round trip as well.
  EXPECT_EQ(record.adjustmentTotal, static_cast<std::int16_t>(0x8180));
  EXPECT_EQ(record.exchangeFlags, 0x80 + 33);
  const ExchangeRecordBytes back = EncodeExchangeRecord(record);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), pattern.begin()));
}

TEST(ReportToExchange, AddsDeltaClearsBitTwoKeepsTheRest) {
  struct Case {
    const char* name;
    std::vector<std::byte> before;  // empty with exists=false: no file
    bool exists;
    int delta;
    std::int16_t total;
    std::uint8_t flags;
  };
  auto withTotal = [](std::size_t size, std::int16_t total, std::uint8_t flags) {
    std::vector<std::byte> bytes = Pattern(size);
    PutTotal(bytes, total, flags);
    return bytes;
  };
  // The new total is the old one plus delta, and the flags lose only the bit of value 2: 0xFF
  // becomes 0xFD. In the last case -32760 - 8 gives -32768, the lowest 16-bit value, which must
  // still be accepted.
  const Case cases[] = {
      {"new file", {}, false, -10, -10, 0},
      {"empty file", {}, true, 4, 4, 0},
      {"holds 5, deposit 10", withTotal(42, 5, 0), true, -10, -5, 0},
      {"flags 7 become 5", withTotal(42, 0, 7), true, 1, 1, 5},
      {"flags 2 become 0", withTotal(42, 0, 2), true, 1, 1, 0},
      {"flags 1 stay 1", withTotal(42, 0, 1), true, 1, 1, 1},
      {"flags FF become FD", withTotal(42, -3, 0xFF), true, -2, -5, 0xFD},
      {"longer file", withTotal(100, 300, 0x40), true, 25, 325, 0x40},
      {"negative to the limit", withTotal(42, -32760, 0), true, -8, -32768, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("doors.tmp");
    // An absent file and an existing empty one are separate cases, though both must end as a
    // 42-byte record.
    if (c.exists) WriteBytes(path, c.before);

    const ExchangeRecord written = ReportToExchange(path, c.delta);
    EXPECT_EQ(written.adjustmentTotal, c.total);
    EXPECT_EQ(written.exchangeFlags, c.flags);

    // Bytes the record does not interpret come back as read; a new or short
    // file gets zeros for what it lacked; nothing past 42 bytes changes.
    std::vector<std::byte> expected = c.before;
    // Only grows the vector: the 100-byte case keeps its 58 bytes after the record.
    if (expected.size() < 42) expected.resize(42, std::byte{0});
    PutTotal(expected, c.total, c.flags);
    EXPECT_EQ(ReadBytes(path), expected);
  }
}

TEST(ReportToExchange, SuccessiveReportsAccumulate) {
  ScratchDir dir;
  const std::string path = dir.File("doors.tmp");
  EXPECT_EQ(ReportToExchange(path, -10).adjustmentTotal, -10);  // deposit of 10
  EXPECT_EQ(ReportToExchange(path, 4).adjustmentTotal, -6);     // withdrawal of 4
  EXPECT_EQ(ReportToExchange(path, 0).adjustmentTotal, -6);
}

// 32760 + 8 is 32768, one more than 16 bits can hold. The flags start at 2 so that a write which
// cleared the bit before the fault would be noticed too.
TEST(ReportToExchange, OverflowFaultsAndLeavesTheFile) {
  ScratchDir dir;
  const std::string path = dir.File("doors.tmp");
  std::vector<std::byte> before = Pattern(42);
  PutTotal(before, 32760, 2);
  WriteBytes(path, before);
  try {
    ReportToExchange(path, 8);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.errorNumber(), err::Overflow);
  }
  EXPECT_EQ(ReadBytes(path), before);
}

TEST(ReportToExchange, UnopenablePathsAreFaults) {
  ScratchDir dir;
  ::chmod(dir.path().c_str(), 0755);
  // Stays without a doors.tmp, so the report would have to create one in a directory that forbids
  // it.
  std::filesystem::create_directory(dir.path() / "ro");
  std::filesystem::create_directory(dir.path() / "rofile");
  WriteBytes(dir.File("rofile/doors.tmp"), Pattern(42));
  ::chmod(dir.File("rofile/doors.tmp").c_str(), 0444);
  ::chmod(dir.File("ro").c_str(), 0555);
  struct Case {
    const char* name;
    std::string path;
    int errorNumber;
  };
  const Case cases[] = {
      {"nwork missing", ExchangeFilePath(dir.path().string()), err::PathNotFound},
      {"directory read-only", dir.File("ro/doors.tmp"), err::PathFileAccess},
      {"file read-only", dir.File("rofile/doors.tmp"), err::PathFileAccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root would pass the permission bits, so the call runs without privileges. The outcome comes
    // back as one int: 0 for no fault, 100 for a fault whose location is not 0, otherwise the
    // error number.
    const int result = testing::RunUnprivileged([&] {
      try {
        ReportToExchange(c.path, 1);
        return 0;
      } catch (const Fault& fault) {
        return fault.location() == 0 ? fault.errorNumber() : 100;
      }
    });
    EXPECT_EQ(result, c.errorNumber);
  }
  EXPECT_EQ(ReadBytes(dir.File("rofile/doors.tmp")), Pattern(42));
}

TEST(ReportToExchangeProcesses, ManyReportersSumExactly) {
  ScratchDir dir;
  const std::string path = dir.File("doors.tmp");
  std::vector<std::byte> before = Pattern(42);
  PutTotal(before, 1000, 0x06);
  WriteBytes(path, before);

  constexpr int kProcesses = 12;
  constexpr int kReports = 25;
  int expected = 1000;
  testing::Workers workers;
  for (int p = 0; p < kProcesses; ++p) {
    // Even workers add 1, 3, 5 up to 11 and odd ones subtract 3, 5, 7 up to 13, a net -12 per
    // round and -300 over 25 rounds, so 1000 ends at 700. In whatever order the reports land, the
    // total stays between -200 and 1900 and cannot overflow. A report that overwrote another's
    // would shift the sum.
    const int delta = (p % 2 == 0) ? p + 1 : -(p + 2);
    expected += delta * kReports;
    workers.Start([&path, delta] {
      for (int i = 0; i < kReports; ++i) ReportToExchange(path, delta);
      return true;
    });
  }
  workers.Release();
  ASSERT_EQ(workers.Join(), 0);

  PutTotal(before, static_cast<std::int16_t>(expected), 0x04);
  EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
}  // namespace tempora
