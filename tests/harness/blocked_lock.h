#pragma once
// Waiting for another process to block on a file's lock: the tests that run
// two processes against one file use it to know the second one is waiting.
#include <filesystem>

namespace tempora::test {

// True once some process waits for a lock of `file`, as /proc/locks lists it
// ("N: -> OFDLCK ADVISORY WRITE -1 08:01:INODE 0 41"); false after
// kBlockedLockSeconds without one.
bool AwaitBlockedLock(const std::filesystem::path& file);

inline constexpr double kBlockedLockSeconds = 10;

}  // namespace tempora::test
