#pragma once
// A door process followed from system call to system call and killed
// (SIGKILL) as it enters its n-th write-family call: the kills of the fault
// tests, one per run.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace tempora::test {

// The system calls that change a file: a kill as one of them starts leaves
// the file as it was before it.
inline bool WritesAFile(long nr) {
  static const long kCalls[] = {SYS_write,    SYS_pwrite64,  SYS_writev,    SYS_pwritev,
                                SYS_pwritev2, SYS_ftruncate, SYS_fsync,     SYS_fdatasync,
                                SYS_rename,   SYS_renameat,  SYS_renameat2, SYS_unlink,
                                SYS_unlinkat, SYS_truncate,  SYS_fallocate};
  return std::find(std::begin(kCalls), std::end(kCalls), nr) != std::end(kCalls);
}

// Follows a child that stopped itself after PTRACE_TRACEME from system call
// to system call and kills it (SIGKILL) as it enters its `killAt`-th
// write-family call (0: never). Returns the wait status and the number of
// write-family calls it entered.
inline std::pair<int, int> TraceWrites(pid_t child, int killAt) {
  int status = 0;
  ::waitpid(child, &status, 0);  // the child's own SIGSTOP
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int writes = 0;
  int signal = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0) break;
    signal = 0;
    if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // a signal of its own: delivered
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) continue;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || !WritesAFile(static_cast<long>(info.entry.nr))) {
      continue;
    }
    if (++writes == killAt) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
  }
  return {status, writes};
}

}  // namespace tempora::test
