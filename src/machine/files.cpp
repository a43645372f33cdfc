#include "machine/files.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "machine/fault.h"
#include "machine/paths.h"

namespace tempora {
namespace {

// A test seam: the system calls every transfer below goes through.
constinit FileCalls gCalls{::read, ::write, ::pread, ::pwrite};

// The one place a call interrupted by a signal is made again.
template <class Call>
auto Retried(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

#if defined(__linux__) && !defined(F_OFD_SETLKW)
#error "open-file-description locks expected on Linux"
#endif
#ifdef F_OFD_SETLKW
constexpr int kSetLockWait = F_OFD_SETLKW;
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLockWait = F_SETLKW;
constexpr int kSetLock = F_SETLK;
#endif

struct flock MakeLock(short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  lock.l_pid = 0;  // must be 0 for open-file-description locks
  return lock;
}

short LockType(LockKind kind) { return kind == LockKind::Shared ? F_RDLCK : F_WRLCK; }

// One non-blocking attempt; false when another holder conflicts.
bool TrySetLock(int fd, struct flock& lock) {
  while (::fcntl(fd, kSetLock, &lock) != 0) {
    if (errno == EAGAIN || errno == EACCES) return false;
    if (errno != EINTR) ThrowErrno(errno, "lock");
  }
  return true;
}

// The signal that calls a lock's waiting thread off: its handler does
// nothing and does not restart, so the thread's blocked fcntl returns EINTR.
// Only the waiting thread is ever sent it (pthread_kill).
int CallOffSignal() {
  static const int signal = [] {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGRTMIN, &action, nullptr);
    return SIGRTMIN;
  }();
  return signal;
}

// A wait for a lock in the kernel on a thread of its own, so that the door
// can watch the caller's line and its deadline meanwhile: the thread blocks
// in F_OFD_SETLKW and makes an eventfd readable when the wait is over.
// Nothing polls the lock: the kernel wakes the thread when it comes free.
class LockWaiter {
 public:
  LockWaiter(int fd, struct flock lock) : fd_(fd), lock_(lock) {
    ready_ = UniqueFd(::eventfd(0, EFD_CLOEXEC));
    if (!ready_) ThrowErrno(errno, "lock: eventfd");
    CallOffSignal();
    thread_ = std::thread([this] { Wait(); });
  }
  LockWaiter(const LockWaiter&) = delete;
  LockWaiter& operator=(const LockWaiter&) = delete;
  ~LockWaiter() {
    if (thread_.joinable()) CallOff();
  }

  int ReadyFd() const { return ready_.get(); }

  // The waiting patience returned: the thread is done (or is about to be).
  // Throws the lock's failure, if it failed.
  void Finish() {
    thread_.join();
    if (!acquired_) ThrowErrno(error_ != 0 ? error_ : EINTR, "lock");
  }

  // Stops the wait; a lock the thread took meanwhile is let go again.
  void CallOff() noexcept {
    calledOff_.store(true);
    // The signal may arrive before the thread enters fcntl; it is sent again
    // until the thread says it is done.
    pollfd done{ready_.get(), POLLIN, 0};
    while (::poll(&done, 1, 0) == 0) {
      ::pthread_kill(thread_.native_handle(), CallOffSignal());
      ::poll(&done, 1, 1);
    }
    thread_.join();
    if (acquired_) {
      struct flock unlock = lock_;
      unlock.l_type = F_UNLCK;
      ::fcntl(fd_, kSetLock, &unlock);
    }
  }

 private:
  void Wait() {
    while (!calledOff_.load()) {
      struct flock lock = lock_;
      if (::fcntl(fd_, kSetLockWait, &lock) == 0) {
        acquired_ = true;
        break;
      }
      if (errno != EINTR) {
        error_ = errno;
        break;
      }
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(ready_.get(), &one, sizeof one);
  }

  int fd_;
  struct flock lock_;
  UniqueFd ready_;
  std::atomic<bool> calledOff_{false};
  bool acquired_ = false;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

void UniqueFd::Close() {
  if (fd_ < 0) return;
  // POSIX leaves the descriptor closed even when close() fails, so it is
  // never retried.
  int rc = ::close(std::exchange(fd_, -1));
  if (rc != 0 && errno != EINTR) ThrowErrno(errno, "close");
}

RangeLock::RangeLock(int fd, LockKind kind, off_t start, off_t length)
    : fd_(fd), start_(start), length_(length) {
  struct flock lock = MakeLock(LockType(kind), start, length);
  while (::fcntl(fd, kSetLockWait, &lock) != 0) {
    if (errno != EINTR) ThrowErrno(errno, "lock");
  }
}

RangeLock::RangeLock(int fd, LockKind kind, off_t start, off_t length, const LockPatience& patience)
    : fd_(-1), start_(start), length_(length) {
  if (!patience.awaitLock) {
    *this = RangeLock(fd, kind, start, length);
    return;
  }
  struct flock lock = MakeLock(LockType(kind), start, length);
  if (!TrySetLock(fd, lock)) {
    LockWaiter waiter(fd, MakeLock(LockType(kind), start, length));
    try {
      patience.awaitLock(waiter.ReadyFd());
    } catch (...) {
      waiter.CallOff();
      throw;
    }
    waiter.Finish();
  }
  fd_ = fd;
}

std::optional<RangeLock> RangeLock::TryLock(int fd, LockKind kind, off_t start, off_t length) {
  struct flock lock = MakeLock(LockType(kind), start, length);
  if (!TrySetLock(fd, lock)) return std::nullopt;
  return RangeLock(Acquired{}, fd, start, length);
}

RangeLock& RangeLock::operator=(RangeLock&& other) noexcept {
  if (this != &other) {
    RangeLock released(std::move(*this));
    fd_ = std::exchange(other.fd_, -1);
    start_ = other.start_;
    length_ = other.length_;
  }
  return *this;
}

RangeLock::~RangeLock() {
  if (fd_ < 0) return;
  struct flock lock = MakeLock(F_UNLCK, start_, length_);
  ::fcntl(fd_, kSetLock, &lock);
}

FileCalls SystemFileCalls() { return {::read, ::write, ::pread, ::pwrite}; }

FileCalls SetFileCalls(const FileCalls& calls) { return std::exchange(gCalls, calls); }

UniqueFd OpenFile(const std::string& path, int flags, mode_t mode, int location) {
  const int fd = Retried([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) {
    int e = errno;
    // A creating open fails with ENOENT only when a directory on the way is
    // missing: that is "path not found", not "file not found".
    if (e == ENOENT && (flags & O_CREAT))
      throw Fault(err::PathNotFound, location, path + ": " + std::strerror(e));
    ThrowErrno(e, path, location);
  }
  return UniqueFd(fd);
}

std::size_t ReadSome(int fd, std::span<char> buffer, int location, std::string_view what) {
  const ssize_t n = Retried([&] { return gCalls.read(fd, buffer.data(), buffer.size()); });
  if (n < 0) ThrowErrno(errno, what, location);
  return static_cast<std::size_t>(n);
}

std::size_t PreadFull(int fd, std::span<std::byte> buffer, off_t offset, int location,
                      std::string_view what) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = Retried([&] {
      return gCalls.pread(fd, buffer.data() + done, buffer.size() - done,
                          offset + static_cast<off_t>(done));
    });
    if (n < 0) ThrowErrno(errno, what, location);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void PwriteFull(int fd, std::span<const std::byte> buffer, off_t offset, int location,
                std::string_view what) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = Retried([&] {
      return gCalls.pwrite(fd, buffer.data() + done, buffer.size() - done,
                           offset + static_cast<off_t>(done));
    });
    if (n < 0) ThrowErrno(errno, what, location);
    done += static_cast<std::size_t>(n);
  }
}

void WriteFull(int fd, std::string_view bytes, int location, std::string_view what) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        Retried([&] { return gCalls.write(fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) ThrowErrno(errno, what, location);
    done += static_cast<std::size_t>(n);
  }
}

void TruncateFile(int fd, off_t length, std::string_view what) {
  if (Retried([&] { return ::ftruncate(fd, length); }) != 0) ThrowErrno(errno, what);
}

void DataSync(int fd) {
  if (Retried([&] { return ::fdatasync(fd); }) != 0) ThrowErrno(errno, "fdatasync");
}

off_t FileLength(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowErrno(errno, "stat");
  return st.st_size;
}

RegularFile OpenRegularFile(const std::string& path, int flags) {
  RegularFile file;
  const int fd = Retried([&] { return ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) {
    file.openError = errno;
    return file;
  }
  UniqueFd opened(fd);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    file.fd = std::move(opened);
    file.length = st.st_size;
  }
  return file;
}

void RequireRegularFile(const RegularFile& file, const std::string& path, int location) {
  if (file) return;
  if (file.openError != 0) ThrowErrno(file.openError, path, location);
  throw Fault(err::FileNotFound, location, path + ": not a regular file");
}

namespace {

// What kind of thing a refused file is, for the message.
std::string_view KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The owners a door's own file may have: the process's user, or the
// owner of the directory that holds it (a door directory the sysop owns and
// the BBS's user may write to).
bool OwnedAsDoorFile(const std::string& path, uid_t owner) {
  if (owner == ::geteuid()) return true;
  struct stat dir {};
  return ::stat(PathBeside(path, ".").c_str(), &dir) == 0 && dir.st_uid == owner;
}

enum class Owners { DoorsOwn, Anyone };

// Empty when the descriptor open at `path` may be used as a door's own
// file of the type `wanted` (S_IFREG or S_IFDIR), else why not.
std::string RefusalOf(int fd, const std::string& path, mode_t wanted,
                      Owners owners = Owners::DoorsOwn) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  if ((st.st_mode & S_IFMT) != wanted) {
    return wanted == S_IFDIR && S_ISREG(st.st_mode) ? "not a directory"
                                                    : std::string(KindOf(st.st_mode));
  }
  if (owners == Owners::DoorsOwn && !OwnedAsDoorFile(path, st.st_uid))
    return "owned by uid " + std::to_string(st.st_uid) + ", not the door's user";
  return {};
}

[[noreturn]] void ThrowRefused(const std::string& path, std::string_view why, int location) {
  throw Fault(err::PathFileAccess, location, path + ": refused: " + std::string(why));
}

// A failed open with O_NOFOLLOW: ELOOP is the symbolic link in the file's
// place (a link further up the path gives it too, and is as unwelcome).
[[noreturn]] void ThrowOpenFailure(int e, const std::string& path, int flags, int location) {
  if (e == ELOOP) ThrowRefused(path, "a symbolic link", location);
  // A FIFO with no reader refuses a non-blocking writer with ENXIO; a
  // device without its hardware does the same.
  if (e == ENXIO) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) ThrowRefused(path, KindOf(st.st_mode), location);
  }
  if (e == ENOENT && (flags & O_CREAT))
    throw Fault(err::PathNotFound, location, path + ": " + std::strerror(e));
  ThrowErrno(e, path, location);
}

OwnedFile TryOpenNoFollow(const std::string& path, int flags, mode_t mode, Owners owners) {
  OwnedFile file;
  const int fd = Retried(
      [&] { return ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode); });
  if (fd < 0) {
    file.openError = errno;
    return file;
  }
  UniqueFd opened(fd);
  file.refusal = RefusalOf(fd, path, S_IFREG, owners);
  if (!file.refusal.empty()) return file;
  // Only the open had to be non-blocking; on a regular file it changes
  // nothing, but the descriptor is left as an ordinary open leaves it.
  if ((flags & O_NONBLOCK) == 0) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  file.fd = std::move(opened);
  return file;
}

UniqueFd OpenNoFollow(const std::string& path, int flags, mode_t mode, int location,
                      Owners owners) {
  OwnedFile file = TryOpenNoFollow(path, flags, mode, owners);
  if (!file && file.openError != 0) ThrowOpenFailure(file.openError, path, flags, location);
  if (!file) ThrowRefused(path, file.refusal, location);
  return std::move(file.fd);
}

}  // namespace

OwnedFile TryOpenOwnedFile(const std::string& path, int flags, mode_t mode) {
  return TryOpenNoFollow(path, flags, mode, Owners::DoorsOwn);
}

UniqueFd OpenNamedBbsFile(const std::string& path, int flags, mode_t mode, int location) {
  return OpenNoFollow(path, flags, mode, location, Owners::Anyone);
}

void RequireOwnedFile(const OwnedFile& file, const std::string& path, int location) {
  if (file) return;
  if (file.openError != 0) ThrowOpenFailure(file.openError, path, 0, location);
  ThrowRefused(path, file.refusal, location);
}

UniqueFd OpenOwnedFile(const std::string& path, int flags, mode_t mode, int location) {
  return OpenNoFollow(path, flags, mode, location, Owners::DoorsOwn);
}

UniqueFd OpenOwnedDirectory(const std::string& path, bool create, int location) {
  const auto open = [&] {
    return Retried(
        [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  };
  int fd = open();
  if (fd < 0 && errno == ENOENT) {
    if (!create) return UniqueFd();
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      const int e = errno;
      if (e == ENOENT) throw Fault(err::PathNotFound, location, path + ": " + std::strerror(e));
      ThrowErrno(e, path, location);
    }
    fd = open();
  }
  if (fd < 0) {
    const int e = errno;
    // A file or a link to one where the directory should be.
    if (e == ENOTDIR || e == ELOOP) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0) {
        ThrowRefused(path, S_ISREG(st.st_mode) ? "not a directory" : KindOf(st.st_mode), location);
      }
    }
    ThrowErrno(e, path, location);
  }
  UniqueFd opened(fd);
  const std::string refusal = RefusalOf(fd, path, S_IFDIR);
  if (!refusal.empty()) ThrowRefused(path, refusal, location);
  return opened;
}

std::string ReadWholeFile(const std::string& path, int location, std::size_t limit) {
  return ReadWholeFile(OpenRegularFile(path), path, location, limit);
}

std::string ReadWholeFile(const RegularFile& file, const std::string& path, int location,
                          std::size_t limit) {
  RequireRegularFile(file, path, location);
  // The length found at the open sizes the first read, a byte more than it
  // so that a file read whole ends there: a short read once that many bytes
  // are in is the end, without a read of nothing after it. A file that says
  // it is empty (those of /proc) or grew meanwhile is read until a read
  // gives nothing.
  const auto expected = static_cast<std::size_t>(std::max<off_t>(file.length, 0));
  std::string bytes;
  std::size_t done = 0;
  std::size_t room = std::min(limit, expected) + 1;
  while (done < limit) {
    bytes.resize(done + room);
    const std::size_t n =
        ReadSome(file.fd.get(), std::span(bytes.data() + done, room), location, path);
    done += n;
    if (n == 0 || (n < room && expected > 0 && done >= expected)) break;
    room = 65536;
  }
  bytes.resize(std::min(done, limit));
  return bytes;
}

bool WriteAllOrGiveUp(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

constexpr std::string_view kReplacementMark = ".new.";
constexpr std::size_t kReplacementUnique = 6;  // mkstemp's XXXXXX

}  // namespace

bool ReplacementFile::IsNameFor(std::string_view fileName, std::string_view newName) {
  return newName.size() == fileName.size() + kReplacementMark.size() + kReplacementUnique &&
         newName.starts_with(fileName) &&
         newName.substr(fileName.size()).starts_with(kReplacementMark) &&
         newName.find('/') == std::string_view::npos;
}

ReplacementFile::ReplacementFile(const std::string& path)
    : path_(path),
      temporary_(path + std::string(kReplacementMark) + std::string(kReplacementUnique, 'X')) {
  fd_ = UniqueFd(::mkstemp(temporary_.data()));
  if (!fd_) {
    temporary_.clear();
    return;
  }
  // As a file the door creates: 0666 less the umask (mkstemp makes 0600).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_.get(), 0666 & ~mask);
}

ReplacementFile::~ReplacementFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacementFile::Commit(std::string_view bytes, int location, std::string_view what,
                             const std::function<void(const std::string& newName)>& beforeRename) {
  const std::string whatText(what);
  WriteFull(fd_.get(), bytes, location, "cannot write " + whatText);
  if (::fsync(fd_.get()) != 0) ThrowErrno(errno, "cannot flush " + whatText, location);
  if (::close(fd_.Release()) != 0) ThrowErrno(errno, "cannot close " + whatText, location);
  if (beforeRename) {
    const std::size_t slash = temporary_.rfind('/');
    beforeRename(slash == std::string::npos ? temporary_ : temporary_.substr(slash + 1));
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0)
    ThrowErrno(errno, "cannot replace " + whatText, location);
  temporary_.clear();
  const UniqueFd directory(
      ::open(PathBeside(path_, ".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) ::fsync(directory.get());
}

}  // namespace tempora
