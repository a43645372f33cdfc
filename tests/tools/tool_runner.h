#pragma once
// Runs the built tempora-accounts in a directory, feeding standard input and
// collecting standard output and error.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/temp_dir.h"

namespace tempora::testing {

inline std::string ToolPath() { return std::string(TEMPORA_BINARY_DIR) + "/tempora-accounts"; }

struct ToolResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A started tool; Finish() feeds nothing more and waits for it.
class RunningTool {
 public:
  // `uid` >= 0: the tool runs as that user and group (the test must be root).
  // `program`: the tool to run, the built one when empty.
  RunningTool(const std::string& dir, const std::vector<std::string>& args,
              const std::string& input, uid_t uid = static_cast<uid_t>(-1),
              const std::string& program = {}) {
    int in[2], out[2], err[2];
    // Close-on-exec, so that no other child keeps these pipes open.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) std::abort();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
      if (uid != static_cast<uid_t>(-1) &&
          (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
        ::_exit(125);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      std::vector<std::string> argv0 = {program.empty() ? ToolPath() : program};
      argv0.insert(argv0.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : argv0) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Small inputs fit the pipe; the tool reads all of its input before it
    // writes anything.
    ::signal(SIGPIPE, SIG_IGN);
    if (!input.empty() &&
        ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
      std::abort();
    ::close(in[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~RunningTool() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }

  // Reads standard error until it holds `text`; false when the tool ended
  // first.
  bool WaitForError(const std::string& text) {
    while (result_.err.find(text) == std::string::npos) {
      if (!Pump(-1)) return false;
    }
    return true;
  }

  // True while the tool has not exited.
  bool StillRunning() {
    Pump(0);
    if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
  }

  ToolResult Finish() {
    while (Pump(-1)) {
    }
    if (!reaped_) ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    result_.status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    return result_;
  }

 private:
  // One round of reading; false once both streams are at end of file.
  bool Pump(int timeoutMs) {
    std::vector<pollfd> fds;
    if (out_ >= 0) fds.push_back({out_, POLLIN, 0});
    if (err_ >= 0) fds.push_back({err_, POLLIN, 0});
    if (fds.empty()) return false;
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return true;
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      std::string& into = p.fd == out_ ? result_.out : result_.err;
      if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(p.fd);
        (p.fd == out_ ? out_ : err_) = -1;
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  ToolResult result_;
};

inline ToolResult RunTool(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& input = {}) {
  return RunningTool(dir, args, input).Finish();
}

// The same as another user (the test must be root). That user may not reach
// the build tree (a clone under root's 0700 home), so the tool runs from a
// copy in a directory of its own that anyone may enter.
inline ToolResult RunToolAs(uid_t uid, const std::string& dir, const std::vector<std::string>& args,
                            const std::string& input = {}) {
  const tempora::test::TempDir place;
  std::filesystem::permissions(place.path(), std::filesystem::perms(0755));
  const std::filesystem::path copy = place.path() / "tempora-accounts";
  std::filesystem::copy_file(ToolPath(), copy);
  return RunningTool(dir, args, input, uid, copy.string()).Finish();
}

// An ordinary user every system has (nobody), whom the tests that run as root
// make the owner of a door directory, and the program that runs a command as
// that user.
inline constexpr uid_t kOrdinaryUid = 65534;
inline constexpr const char* kSetpriv = "/usr/bin/setpriv";

// Gives `dir` and everything in it to `uid` (links themselves, not what they
// lead to).
inline void ChownTree(const std::filesystem::path& dir, uid_t uid) {
  ASSERT_EQ(::lchown(dir.c_str(), uid, uid), 0);
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(dir))
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
}

// Why `uid` cannot run a program in `dir` (a directory on the way it may not
// enter), or empty when it can; for a test to skip with the reason.
inline std::string UnreachableFor(uid_t uid, const std::filesystem::path& dir) {
  for (std::filesystem::path p = std::filesystem::absolute(dir);; p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return p.string() + " cannot be examined";
    if (st.st_uid != uid && (st.st_mode & S_IXOTH) == 0)
      return p.string() + " may not be entered by uid " + std::to_string(uid);
    if (p == p.parent_path()) return {};
  }
}

}  // namespace tempora::testing
