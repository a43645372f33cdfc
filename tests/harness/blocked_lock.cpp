/*
 * Polls /proc/locks about once a millisecond until it lists a waiter on the file's inode, and
 * gives up at the deadline or when the file cannot be examined.
 */
#include "harness/blocked_lock.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace tempora::test {

bool AwaitBlockedLock(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  // The colon and the blank keep inode 41 from matching 141 or 412.
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(kBlockedLockSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find(" -> ") != std::string::npos && line.find(inode) != std::string::npos) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace tempora::test
