#pragma once
// The built door on a pseudo-terminal, as a BBS starts it: the child runs in
// a directory of its own with the caller on the pty's slave side; the test
// is the caller on the master side, with the real clock. The door's
// environment variables (PCBDAT, PCBDRIVE, ...) are removed from the child's
// environment, as the in-process harness starts with none.
//
//   DoorOnPty door(dir, DoorBinary(), "door.cfg");
//   ASSERT_TRUE(door.ReadUntil("-----Enter Option: ", 0, 10));
//   door.Write("q");
//   EXPECT_EQ(door.WaitExit(10), 0);
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tempora::test {

// The door program to run: TEMPORA_BIN when set, else the build tree's
// tempora (when the test was built with TEMPORA_BINARY_DIR), else empty.
inline std::string DoorBinary() {
  if (const char* bin = std::getenv("TEMPORA_BIN"); bin != nullptr && *bin != '\0') return bin;
#ifdef TEMPORA_BINARY_DIR
  return std::string(TEMPORA_BINARY_DIR) + "/tempora";
#else
  return {};
#endif
}

// DoorBinary when the program is there to run, else empty: a test skips
// when there is none.
inline std::string RunnableDoorBinary() {
  const std::string binary = DoorBinary();
  return !binary.empty() && std::filesystem::exists(binary) ? binary : std::string();
}

// The wall clock in whole minutes. A real run that begins and ends within
// the same count never saw the minute turn, so it used no minute of the
// caller's time.
long WallClockMinute();

// Copies the named files of the source tree's data/ folder into `dir`.
void CopyDataFiles(const std::filesystem::path& sourceDir, const std::filesystem::path& dir,
                   std::initializer_list<const char*> names);

// A door directory for a DOOR.SYS session: the named files of data/, the
// exchange file's folder nwork/ (for a DOOR.SYS whose BBS main directory is
// "."), `doorSys` as DOOR.SYS and a door.cfg naming it.
void WriteDoorSysNode(const std::filesystem::path& sourceDir, const std::filesystem::path& dir,
                      std::initializer_list<const char*> dataFiles,
                      const std::vector<std::string>& doorSys);

class DoorOnPty {
 public:
  DoorOnPty(const std::filesystem::path& dir, const std::string& binary, const std::string& arg)
      : DoorOnPty(dir, binary, std::vector<std::string>{arg}) {}
  // `environment`: "NAME=value" entries added to the child's environment.
  DoorOnPty(const std::filesystem::path& dir, const std::string& binary, const std::string& arg,
            const std::vector<std::string>& environment)
      : DoorOnPty(dir, binary, std::vector<std::string>{arg}, 0, 0, environment) {}
  // `rows` and `cols` above 0 give the pty that size (else it has none).
  DoorOnPty(const std::filesystem::path& dir, const std::string& binary,
            const std::vector<std::string>& args, int rows = 0, int cols = 0,
            const std::vector<std::string>& environment = {});
  ~DoorOnPty();
  DoorOnPty(const DoorOnPty&) = delete;
  DoorOnPty& operator=(const DoorOnPty&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Reads until `text` has arrived at or after offset `from` of the output,
  // or `seconds` have passed; false on time-out or when the door closed its
  // side first.
  bool ReadUntil(std::string_view text, std::size_t from, double seconds);
  // Sends `bytes` in one write.
  bool Write(std::string_view bytes);
  // Types one key as a person types: sends it, then reads until its answer
  // has begun to arrive (within 5 seconds) and then stopped for 150 ms.
  bool Key(char key);
  // Reads on until the door exits, and then the rest of what it wrote; its
  // exit status, 128 + signal for a signal, or -1 when it is still running
  // after `seconds`.
  int WaitExit(double seconds);
  // The caller hangs up: the master side goes away.
  void HangUp();
  const std::string& output() const { return output_; }

 private:
  bool ReadSome(int timeoutMs);
  void Drain();

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_;
};

}  // namespace tempora::test
