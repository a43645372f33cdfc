// A write stopped by the file-size limit (EFBIG: ulimit -f, or the file
// system's largest file) keeps error 61 in the log, but the notice and the
// sysop's note call it "File too large": the disk itself may have room.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "bank_test_support.h"
#include "machine/fault.h"
#include "machine/files.h"

namespace tempora {
namespace {

using banktest::Prepare;
using test::Session;

ssize_t PwriteTooLarge(int, const void*, std::size_t, off_t) {
  errno = EFBIG;
  return -1;
}

TEST(FileTooLarge, TheNoticeAndTheNoteSaySoUnderErrorSixtyOne) {
  Session s;
  Prepare(s);
  s.line.Type("D5\r Q");
  FileCalls calls = SystemFileCalls();
  calls.pwrite = PwriteTooLarge;
  const FileCalls before = SetFileCalls(calls);
  s.RunProgram();
  SetFileCalls(before);
  const std::vector<std::string> log = s.ErrorLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 21), "Archway: ERROR #  61 ");
  EXPECT_NE(s.ScreenText().find("File too large  Aborting"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("Disk Full"), std::string::npos);
  bool noted = false;
  for (const std::string& note : s.failureNotes)
    noted = noted || note.find("(error 61, File too large, at 0)") != std::string::npos;
  EXPECT_TRUE(noted);

  // ENOSPC is still the full disk.
  try {
    ThrowErrno(ENOSPC, "tempora.dat");
  } catch (const Fault& f) {
    EXPECT_EQ(f.errorNumber(), err::DiskFull);
    EXPECT_TRUE(f.message().empty());
  }
}

}  // namespace
}  // namespace tempora
