// The file helpers under interrupted calls, short transfers and a full disk,
// through the seam of their system calls; and the writers above them (a
// drop file, the journal) under the same faults.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/journal.h"
#include "dropfile/drop_file_io.h"
#include "harness/session.h"
#include "machine/fault.h"
#include "machine/files.h"

namespace tempora {
namespace {

// What the next call does: fail with `error`, or move at most `most` bytes
// (0: all it is asked for) through the real call.
struct Step {
  int error = 0;
  std::size_t most = 0;
};

// The scripted calls: each transfer takes the next step; once the script
// is used up, the real calls run. Function pointers cannot carry state, so
// the script is the test's own (one script at a time).
std::deque<Step> gScript;
int gCallsMade = 0;

template <class Real>
ssize_t Scripted(std::size_t size, Real real) {
  ++gCallsMade;
  if (gScript.empty()) return real(size);
  const Step step = gScript.front();
  gScript.pop_front();
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  return real(step.most == 0 ? size : std::min(size, step.most));
}

const FileCalls kScriptedCalls{
    [](int fd, void* b, std::size_t n) {
      return Scripted(n, [&](std::size_t k) { return ::read(fd, b, k); });
    },
    [](int fd, const void* b, std::size_t n) {
      return Scripted(n, [&](std::size_t k) { return ::write(fd, b, k); });
    },
    [](int fd, void* b, std::size_t n, off_t at) {
      return Scripted(n, [&](std::size_t k) { return ::pread(fd, b, k, at); });
    },
    [](int fd, const void* b, std::size_t n, off_t at) {
      return Scripted(n, [&](std::size_t k) { return ::pwrite(fd, b, k, at); });
    },
};

class FileCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gScript.clear();
    gCallsMade = 0;
    saved_ = SetFileCalls(kScriptedCalls);
  }
  void TearDown() override {
    SetFileCalls(saved_);
    gScript.clear();
  }
  void Script(std::initializer_list<Step> steps) { gScript.assign(steps); }
  std::string File(const char* name) { return (dir_.path() / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  test::TempDir dir_;
  FileCalls saved_{};
};

const std::string kText = "0123456789abcdefghij";

TEST_F(FileCallsTest, InterruptedAndShortTransfersEndWithEveryByteMoved) {
  const std::string path = File("f");
  {
    UniqueFd fd = OpenFile(path, O_WRONLY | O_CREAT);
    Script({{.error = EINTR}, {.most = 3}, {.error = EINTR}, {.most = 5}});
    WriteFull(fd.get(), kText, 7, path);
    EXPECT_EQ(gCallsMade, 5) << "two retries, two short writes, the rest in one";
  }
  EXPECT_EQ(Contents(path), kText);

  UniqueFd fd = OpenFile(path, O_RDWR);
  Script({{.error = EINTR}, {.most = 4}});
  PwriteFull(fd.get(), std::as_bytes(std::span(kText).first(10)), 10);
  EXPECT_EQ(Contents(path), "01234567890123456789");

  std::string back(20, '?');
  Script({{.most = 1}, {.error = EINTR}, {.most = 6}});
  EXPECT_EQ(PreadFull(fd.get(), std::as_writable_bytes(std::span(back)), 0), 20u);
  EXPECT_EQ(back, "01234567890123456789");

  Script({{.error = EINTR}, {.error = EINTR}, {.most = 2}});
  EXPECT_EQ(ReadWholeFile(path, 0), "01234567890123456789");
}

// A regular file's length at the open ends its reading: one read for the
// whole file, and the end seen without a read of nothing after it. A file
// whose length says nothing (those of /proc) is read until a read is empty.
TEST_F(FileCallsTest, AWholeFileIsReadInOneCall) {
  const std::string path = File("f");
  {
    UniqueFd fd = OpenFile(path, O_WRONLY | O_CREAT);
    WriteFull(fd.get(), kText, 0, path);
  }
  gCallsMade = 0;
  EXPECT_EQ(ReadWholeFile(path, 0), kText);
  EXPECT_EQ(gCallsMade, 1);
  gCallsMade = 0;
  EXPECT_EQ(ReadWholeFile(path, 0, 5), "01234");
  EXPECT_EQ(gCallsMade, 1);

  gCallsMade = 0;
  const std::string status = ReadWholeFile("/proc/self/status", 0);
  EXPECT_NE(status.find("VmHWM:"), std::string::npos) << "the whole of a file of length 0";
  EXPECT_GE(gCallsMade, 2);
}

TEST_F(FileCallsTest, FailuresCarryTheErrorNumberAndTheCallersLocation) {
  const std::string path = File("f");
  UniqueFd fd = OpenFile(path, O_RDWR | O_CREAT);
  struct Case {
    const char* name;
    int error;
    int errorNumber;
  };
  const Case cases[] = {
      {"disk full", ENOSPC, err::DiskFull},
      {"device error", EIO, err::DeviceIo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script({{.most = 2}, {.error = c.error}});
    try {
      WriteFull(fd.get(), kText, 42, path);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), c.errorNumber);
      EXPECT_EQ(f.location(), 42);
      EXPECT_NE(std::string(f.what()).find(path), std::string::npos) << f.what();
    }
    Script({{.error = c.error}});
    try {
      std::string back(4, '?');
      PreadFull(fd.get(), std::as_writable_bytes(std::span(back)), 0, 43);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.errorNumber(), c.errorNumber);
      EXPECT_EQ(f.location(), 43);
    }
  }
}

TEST_F(FileCallsTest, ADropFileThatCannotBeWrittenWholeLeavesTheOldOneAsItWas) {
  const std::string path = File("DOOR.SYS");
  std::ofstream(path, std::ios::binary) << "old\r\n";
  Script({{.most = 3}, {.error = ENOSPC}});
  try {
    ReplaceFile(path, kText, 15);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.errorNumber(), err::DiskFull);
    EXPECT_EQ(f.location(), 15);
  }
  EXPECT_EQ(Contents(path), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
      << "no new file left beside it";

  Script({{.error = EINTR}, {.most = 1}});
  ReplaceFile(path, kText, 15);
  EXPECT_EQ(Contents(path), kText);
}

TEST_F(FileCallsTest, AJournalLineIsWrittenWholeAcrossInterruptionsOrNotAtAll) {
  const std::string path = File("tempora.log");
  JournalEntry entry{"06-15-2026", "10:22:33", 1,  "Ann Lee", JournalEvent::Deposit,
                     10,           0,          50, 35,        {}};
  Script({{.error = EINTR}, {.most = 7}, {.error = EINTR}});
  AppendJournal(path, entry);
  EXPECT_EQ(Contents(path), FormatJournalLine(entry));

  Script({{.error = ENOSPC}});
  EXPECT_THROW(AppendJournal(path, entry), Fault);
  EXPECT_EQ(Contents(path), FormatJournalLine(entry));
}

}  // namespace
}  // namespace tempora
