// Notes for the sysop: standard error gets them only when it is not the
// caller's line, which the door shares with standard input and output.
#include "machine/sysop_note.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "machine/files.h"

namespace tempora {
namespace {

// The tests compare the identity of three open files, input, output and error, to decide whether a
// note may go to standard error. The first runs a table of made-up identities through that
// decision, the second takes identities from real descriptors of a pty and of /dev/null, and the
// third forks a child that sends a note and reads back what came out of a pipe.
OpenFileId File(dev_t device, ino_t inode, std::string terminal = "") {
  return OpenFileId{true, device, inode, std::move(terminal)};
}
const OpenFileId kClosed{};

TEST(SysopNote, StandardErrorOnlyWhenItIsNotTheCallersLine) {
  const OpenFileId pty = File(25, 3, "/dev/pts/3");
  const OpenFileId socket = File(8, 41);
  const OpenFileId logFile = File(2049, 7700);
  struct Case {
    const char* name;
    OpenFileId in, out, err;
    bool mayWrite;
  };
  // A match on device and inode together or on terminal name alone blocks the note: File(5, 0) is
  // still the caller's terminal through "/dev/pts/3", while File(9, 41) shares just the inode with
  // the socket (8, 41) and may be written.
  const Case cases[] = {
      {"caller's terminal on all three", pty, pty, pty, false},
      {"2>&1 onto the caller's socket", File(8, 40), socket, socket, false},
      {"stderr is the socket standard input reads", socket, File(9, 1), socket, false},
      {"stderr redirected to a log file", socket, socket, logFile, true},
      {"stderr closed", socket, socket, kClosed, false},
      {"standard input and output closed", kClosed, kClosed, logFile, true},
      {"the caller's terminal by name, another inode", pty, pty, File(5, 0, "/dev/pts/3"), false},
      {"the sysop's own terminal", pty, pty, File(25, 4, "/dev/pts/4"), true},
      {"same inode number on another device", socket, socket, File(9, 41), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NoteMayGoToStderr(c.in, c.out, c.err), c.mayWrite);
  }
}

TEST(SysopNote, OpenFileOfTellsDescriptorsOfOneFileFromOthers) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const UniqueFd masterFd(master);
  const UniqueFd slaveFd(slave);
  // A duplicate has another descriptor number but the same file behind it, so comparing numbers
  // would fail here.
  const UniqueFd slaveCopy(::dup(slave));
  const UniqueFd devNull(::open("/dev/null", O_WRONLY));
  ASSERT_TRUE(slaveCopy && devNull);

  const OpenFileId terminal = OpenFileOf(slave);
  EXPECT_TRUE(terminal.open);
  EXPECT_EQ(terminal.terminal, std::string(::ttyname(slave)));
  EXPECT_TRUE(SameOpenFile(terminal, OpenFileOf(slaveCopy.get())));
  EXPECT_FALSE(SameOpenFile(terminal, OpenFileOf(devNull.get())));
  // The two ends of one pty are different files.
  EXPECT_FALSE(SameOpenFile(terminal, OpenFileOf(master)));
  EXPECT_FALSE(OpenFileOf(-1).open);
  EXPECT_FALSE(NoteMayGoToStderr(terminal, terminal, OpenFileOf(slaveCopy.get())));
  EXPECT_TRUE(NoteMayGoToStderr(terminal, terminal, OpenFileOf(devNull.get())));
}

// What a child whose standard output is `out` and standard error `err`
// writes to `err` for a note.
std::string NoteWrittenBy(int out, int err, int errRead) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // The note goes out after both dup2 calls, so the decision sees the pipes and not the test
    // runner's own output.
    SysopNote("journal not written: disk full");
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child has ended by now, so its whole note is already in the pipe.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string text;
  char buffer[256];
  pollfd p{errRead, POLLIN, 0};
  // The parent still holds the write end, so a plain read of an empty pipe would block and never
  // see end of file; a zero timeout ends the loop instead.
  while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
    const ssize_t n = ::read(errRead, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(SysopNote, WritesToStandardErrorOnlyWhereTheCallerCannotSeeIt) {
  int out[2];
  int err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  const UniqueFd outRead(out[0]), outWrite(out[1]), errRead(err[0]), errWrite(err[1]);

  EXPECT_EQ(NoteWrittenBy(outWrite.get(), errWrite.get(), errRead.get()),
            "tempora: journal not written: disk full\n");
  // Both descriptors are the first pipe here, so its read end is the one to check.
  EXPECT_EQ(NoteWrittenBy(outWrite.get(), outWrite.get(), outRead.get()), "")
      << "standard error was standard output";
}

}  // namespace
}  // namespace tempora
