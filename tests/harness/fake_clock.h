#pragma once
// The built door with libfaketime in front of the system's clock, for the
// real runs that wait for the door's own time: a notice shown for some
// seconds, the inactivity limit, a daylight-saving change. The door linked
// dynamically is the one run (a static program has no loader that could
// preload the library).
//
//   const FastDoor door = FastDoorOrRealClock(100);
//   run door.binary with door.environment added to its environment
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "harness/pty_door.h"

namespace tempora::test {

// The door linked dynamically (tempora-dynamic of the build tree), or empty.
inline std::string DynamicDoorBinary() {
#ifdef TEMPORA_BINARY_DIR
  const std::string binary = std::string(TEMPORA_BINARY_DIR) + "/tempora-dynamic";
  if (std::filesystem::exists(binary)) return binary;
#endif
  return {};
}

// libfaketime's preload library (Debian's faketime package), or empty.
inline std::string FakeTimeLibrary() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
    const std::filesystem::path candidate = entry.path() / "faketime/libfaketime.so.1";
    if (std::filesystem::exists(candidate, error)) return candidate.string();
  }
  return {};
}

// The run's ASan options with the check that the sanitizer's runtime is the
// first library loaded turned off: a sanitized door must let libfaketime go
// first. The options the tests run with (leak detection) are kept.
inline std::string AsanOptionsBehindFakeTime() {
  const char* options = std::getenv("ASAN_OPTIONS");
  std::string entry = "ASAN_OPTIONS=";
  if (options != nullptr && *options != '\0') entry += std::string(options) + ":";
  return entry + "verify_asan_link_order=0";
}

// The environment entries that run every clock the door has (the monotonic
// one, sleeps and waits included) `speedUp` times as fast as the real one.
inline std::vector<std::string> FastClockEnvironment(const std::string& library, int speedUp) {
  return {"LD_PRELOAD=" + library, "FAKETIME=+0 x" + std::to_string(speedUp),
          AsanOptionsBehindFakeTime()};
}

struct FastDoor {
  std::string binary;
  std::vector<std::string> environment;  // "NAME=value" entries to add
};

// The dynamic door under a clock `speedUp` times as fast where libfaketime
// and that build are there; else the door on the real clock, so the run
// still checks everything, only slower.
inline FastDoor FastDoorOrRealClock(int speedUp) {
  const std::string library = FakeTimeLibrary();
  const std::string binary = DynamicDoorBinary();
  if (library.empty() || binary.empty()) return {DoorBinary(), {}};
  return {binary, FastClockEnvironment(library, speedUp)};
}

}  // namespace tempora::test
