#include "machine/fault.h"

#include <cerrno>
#include <cstring>

namespace tempora {

namespace {

struct ErrnoMapping {
  int errnoValue;
  int errorNumber;
  // Shown and logged instead of the number's text, when that would mislead.
  std::string_view message = {};
};

// What a DOS program would have been told for the same failure.
constexpr ErrnoMapping kErrnoMap[] = {
    {ENOENT, err::FileNotFound},
    {ENOTDIR, err::PathNotFound},
    {ENAMETOOLONG, err::PathNotFound},
    {ELOOP, err::PathNotFound},
    {EACCES, err::PathFileAccess},
    {EPERM, err::PathFileAccess},
    {EROFS, err::PathFileAccess},
    {EISDIR, err::PathFileAccess},
    {EBUSY, err::PathFileAccess},
    {ETXTBSY, err::PathFileAccess},
    {EEXIST, err::PathFileAccess},
    {ENOSPC, err::DiskFull},
    {EDQUOT, err::DiskFull},
    // The file-size limit (ulimit -f) or the file system's largest file:
    // the disk may have room.
    {EFBIG, err::DiskFull, "File too large"},
    {EBADF, err::BadFileNumber},
    {EMFILE, err::PathFileAccess},
    {ENFILE, err::PathFileAccess},
    {EINVAL, err::IllegalFunctionCall},
};

}  // namespace

int ErrorNumberFromErrno(int e) {
  for (const ErrnoMapping& m : kErrnoMap) {
    if (m.errnoValue == e) return m.errorNumber;
  }
  // Any errno without a row ends here, 0 included, so the lookup has no failure result: ENOSPC
  // gives 61 from the table, while EIO gives 57.
  return err::DeviceIo;
}

void ThrowErrno(int e, std::string_view what, int location) {
  Fault fault(ErrorNumberFromErrno(e), location, std::string(what) + ": " + std::strerror(e));
  for (const ErrnoMapping& m : kErrnoMap) {
    if (m.errnoValue == e) fault.setMessage(m.message);
  }
  throw fault;
}

}  // namespace tempora
