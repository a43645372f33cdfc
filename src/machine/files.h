#pragma once
// File descriptors and advisory record locks as scoped values. Locks are
// open-file-description fcntl locks (F_OFD_SETLKW) where the system has
// them, so they belong to the open file rather than the process: two opens
// in one process exclude each other, and closing some other descriptor of
// the same file does not drop them. Elsewhere, classic fcntl locks.
//
// What the door makes durable, and when (one rule for every file it
// writes; DataSync is fdatasync, ReplacementFile below does the rest):
//
//   - A record that a later step or a later session relies on reaches the
//     disk before that step: the intent record before the first write it
//     covers, and each later state appended to it before the step it
//     announces; the account record and the exchange record before the
//     intent that covers them is cleared; the journal line before the
//     intent that holds it is cleared. So after a crash the intent is there
//     for every change that is not whole on disk.
//   - A file the BBS reads whole (drop files, MODUSER.DAT) and the account
//     tool's bulletins are replaced, never rewritten: a new file beside the
//     old, flushed, renamed over it, and the directory flushed.
//   - A file or directory whose existence matters to recovery (the intent
//     directory, a node's intent file) has its directory flushed once made.
//   - What is only for the sysop's eyes (the error log, sysop notes) is not
//     flushed: a crash may lose its last line, never a minute.
//
// Calls interrupted by a signal are made again here and in the line layers
// (the machine), not above them.
#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tempora {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now and reports a close failure as a Fault (location 0).
  void Close();
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

enum class LockKind { Shared, Exclusive };

// How a door waits for a lock that another process holds: a process that is
// stopped or hung must not hold the caller (or the node) for ever.
struct LockPatience {
  // Called once when the lock is held by another, while a thread of the door
  // waits for it in the kernel: returns once `readyFd` is readable (the lock
  // has been taken) or throws to give up (the caller hung up, the wait has
  // lasted too long), and the waiting thread is then called off. Empty: the
  // wait blocks in the kernel until the lock is free.
  std::function<void(int readyFd)> awaitLock;
};

// Holds a lock of `length` bytes from `start` (length 0: to the end of the
// file and beyond, the whole file) until destroyed. Waits for conflicting
// locks; EINTR is retried.
class RangeLock {
 public:
  RangeLock(int fd, LockKind kind, off_t start, off_t length);
  // The same, waiting as `patience` says.
  RangeLock(int fd, LockKind kind, off_t start, off_t length, const LockPatience& patience);
  RangeLock(RangeLock&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), start_(other.start_), length_(other.length_) {}
  RangeLock& operator=(RangeLock&& other) noexcept;
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;
  ~RangeLock();

  // Non-blocking attempt; empty when another holder conflicts.
  static std::optional<RangeLock> TryLock(int fd, LockKind kind, off_t start, off_t length);

 private:
  struct Acquired {};
  RangeLock(Acquired, int fd, off_t start, off_t length)
      : fd_(fd), start_(start), length_(length) {}

  int fd_;
  off_t start_;
  off_t length_;
};

// The helpers below are the door's one way to files: each retries EINTR and
// carries on after a short transfer, and throws a failure as Fault with the
// errno's error number, the `location` given (0 when none) and a message
// naming `what` (a path or the operation).

// Opens with open(2) flags and mode (error 76 when O_CREAT fails because a
// directory on the path is missing).
UniqueFd OpenFile(const std::string& path, int flags, mode_t mode = 0666, int location = 0);

// One read of up to buffer.size() bytes; 0 at end of file.
std::size_t ReadSome(int fd, std::span<char> buffer, int location, std::string_view what);
// Whole-buffer I/O. PreadFull returns the bytes read (fewer only at end of
// file).
std::size_t PreadFull(int fd, std::span<std::byte> buffer, off_t offset, int location = 0,
                      std::string_view what = "read");
void PwriteFull(int fd, std::span<const std::byte> buffer, off_t offset, int location = 0,
                std::string_view what = "write");
// At the descriptor's offset (at the end for O_APPEND).
void WriteFull(int fd, std::string_view bytes, int location, std::string_view what);
void DataSync(int fd);
// Cuts or extends the file to `length` bytes (not flushed); `what` names it
// in the Fault.
void TruncateFile(int fd, off_t length, std::string_view what);
off_t FileLength(int fd);

// A file opened with open(2) `flags` (for reading unless told) only if it
// is a regular one, with its length at the open. Only a regular file is one
// the door reads or writes in place: a directory opens on POSIX, a FIFO
// would wait for a writer and a device (/dev/zero) never ends. The open
// does not wait (O_NONBLOCK), so a FIFO is only looked at.
struct RegularFile {
  UniqueFd fd;
  off_t length = 0;
  // Why there is no descriptor: the open's errno, or 0 when the path opened
  // but is no regular file.
  int openError = 0;
  explicit operator bool() const { return static_cast<bool>(fd); }
};
RegularFile OpenRegularFile(const std::string& path, int flags = O_RDONLY);
// Returns when `file` (OpenRegularFile's for `path`) is open. A path that
// could not be opened throws as OpenFile does; one that is no regular file
// throws error 53.
void RequireRegularFile(const RegularFile& file, const std::string& path, int location);

// The door's own files (the account file, the journal, the intent files,
// the error log): everything in the door directory may have been planted by
// another program of the BBS's user, and a sysop may run the door or its
// tool as root. So such a file is opened without following a symbolic link
// (O_NOFOLLOW: a planted link is refused, never written through, and a
// creating open never creates the link's target), and it is taken only when
// it is a regular file (a planted FIFO is opened without waiting and
// refused, as are directories and devices) owned by the process's own user
// or by the owner of the directory it lies in. Anything else is refused as
// error 75 (Path/File access error) naming the path and what it is.
struct OwnedFile {
  UniqueFd fd;
  // Why there is no descriptor: the open's errno (ELOOP for a symbolic
  // link), or 0 when the path opened but was refused (`refusal` says why).
  int openError = 0;
  std::string refusal;
  explicit operator bool() const { return static_cast<bool>(fd); }
};
// Opens `path` with open(2) `flags` and `mode` as the door's own file; never
// throws for the file itself.
OwnedFile TryOpenOwnedFile(const std::string& path, int flags, mode_t mode = 0666);
// The same, throwing as OpenFile does for an open that failed (error 76 for
// a missing directory, by errno otherwise) and as error 75 for a symbolic
// link or a refused file.
UniqueFd OpenOwnedFile(const std::string& path, int flags, mode_t mode = 0666, int location = 0);
// Throws, as OpenOwnedFile does, what TryOpenOwnedFile found for `path`
// unless it opened.
void RequireOwnedFile(const OwnedFile& file, const std::string& path, int location);
// A file of the BBS's that the session names by its full path (the
// exchange file): opened as an owned file is (no link followed, a regular
// file only, a FIFO never waited on) but whoever owns it, since it is the
// BBS's. Throws as OpenOwnedFile does.
UniqueFd OpenNamedBbsFile(const std::string& path, int flags, mode_t mode = 0666, int location = 0);
// A directory of the door's own (tempora.int.d): opened with O_NOFOLLOW and
// O_DIRECTORY, so a symbolic link in its place is refused, and owned as an
// owned file must be; made (mode 0777 less the umask) when missing and
// `create` is set. Throws as OpenOwnedFile does; a missing directory when
// `create` is not set gives an empty descriptor.
UniqueFd OpenOwnedDirectory(const std::string& path, bool create, int location = 0);

// The file at `path` from its start, at most `limit` bytes; one that is
// not open throws as RequireRegularFile says.
std::string ReadWholeFile(const std::string& path, int location,
                          std::size_t limit = static_cast<std::size_t>(-1));
// The same for a file OpenRegularFile gave (or failed to give) for `path`.
std::string ReadWholeFile(const RegularFile& file, const std::string& path, int location,
                          std::size_t limit = static_cast<std::size_t>(-1));

// The system calls under the helpers. Tests put their own in place to make
// a call fail with EINTR or ENOSPC, or move fewer bytes than asked.
struct FileCalls {
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* buffer, std::size_t size);
  ssize_t (*pread)(int fd, void* buffer, std::size_t size, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, std::size_t size, off_t offset);
};
// The calls the helpers make from now on; returns those they made so far.
FileCalls SetFileCalls(const FileCalls& calls);
// The operating system's own.
FileCalls SystemFileCalls();

// Writes `bytes` whole, a call interrupted by a signal made again, and gives
// up at the first error (false, errno says why). No throw and only
// async-signal-safe calls: for a child between fork and exec, a terminal
// that may be gone, and callers that report a failure their own way.
bool WriteAllOrGiveUp(int fd, std::string_view bytes);

// A new file that takes the place of `path` in one step for every reader:
// made beside it (the same directory, so the rename cannot cross file
// systems), written and flushed, renamed over it, and the directory flushed,
// so that after a crash `path` holds the old bytes or the new, never a mix,
// and the new name stays. It is made with the mode of any new file (0666
// less the umask); a caller that keeps the old file's mode and owner gives
// them through fd() first. Until Commit it is removed when it goes.
class ReplacementFile {
 public:
  // An empty one (false) when the directory takes no new file; errno says
  // why.
  explicit ReplacementFile(const std::string& path);
  // True when `newName` (no directory) is a name the new file of a file
  // called `fileName` gets here.
  static bool IsNameFor(std::string_view fileName, std::string_view newName);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  explicit operator bool() const { return static_cast<bool>(fd_); }
  int fd() const { return fd_.get(); }
  // The write, the flush and the rename; a failure of any throws a Fault
  // naming `what` and leaves `path` as it was. Once the rename is done the
  // replacement stands: a directory that cannot be flushed (some file
  // systems refuse) is no reason to report it undone.
  // `beforeRename`, when given, is told the new file's name (without its
  // directory) once it is flushed and before the rename: what it throws
  // leaves `path` as it was.
  void Commit(std::string_view bytes, int location, std::string_view what,
              const std::function<void(const std::string& newName)>& beforeRename = {});

 private:
  std::string path_;
  std::string temporary_;
  UniqueFd fd_;
};

}  // namespace tempora
