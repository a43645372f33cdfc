#pragma once
// Scratch directories, raw file bytes, account files and forked workers for
// the account and exchange file tests.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/account_record.h"
#include "harness/temp_dir.h"

namespace tempora::testing {

using ScratchDir = test::TempDir;

inline std::vector<std::byte> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<std::byte>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The bytes of an account file holding `records`, then `tail` bytes of a
// torn record.
inline std::vector<std::byte> FileOf(const std::vector<AccountRecord>& records,
                                     std::size_t tail = 0) {
  std::vector<std::byte> bytes;
  for (const AccountRecord& r : records) {
    const AccountRecordBytes b = EncodeAccountRecord(r);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  bytes.insert(bytes.end(), tail, std::byte{0x5A});
  return bytes;
}

// Processes started together: each runs its job after Release(); Join()
// returns how many did not exit with status 0. A job signals failure by
// returning false or throwing.
class Workers {
 public:
  Workers() {
    if (::pipe(gate_) != 0) std::abort();
  }
  ~Workers() {
    CloseGate();
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }

  void Start(const std::function<bool()>& job) {
    pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
      ::close(gate_[1]);
      char c;
      // Blocks until the parent closes its end: every worker starts at once.
      while (::read(gate_[0], &c, 1) < 0) {
      }
      bool ok = false;
      try {
        ok = job();
      } catch (...) {
        ok = false;
      }
      ::_exit(ok ? 0 : 1);
    }
    pids_.push_back(pid);
  }

  void Release() { CloseGate(); }

  int Join() {
    CloseGate();
    int failed = 0;
    for (pid_t pid : pids_) {
      int status = 0;
      if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ++failed;
    }
    pids_.clear();
    return failed;
  }

 private:
  void CloseGate() {
    if (gate_[0] >= 0) ::close(gate_[0]);
    if (gate_[1] >= 0) ::close(gate_[1]);
    gate_[0] = gate_[1] = -1;
  }

  int gate_[2] = {-1, -1};
  std::vector<pid_t> pids_;
};

// Runs `job` in a child process, as the unprivileged user "nobody" when this
// process is root (so permission checks apply), and returns its exit status.
inline int RunUnprivileged(const std::function<int()>& job) {
  pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(200);
    int code = 201;
    try {
      code = job();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 202;
}

}  // namespace tempora::testing
