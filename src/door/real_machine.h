#pragma once
// The real machine parts of one session, made from its command line: the
// sysop's terminal (the door's own in a LOCAL session, /CONSOLE= in a remote
// one), the emulated console shown on it, the real clock, the sysop's shell,
// and the caller's line, chosen once the drop file is read (/SOCKET=,
// /DEVICE=, a DOOR32.SYS or BBSDEV.DRP socket, else standard input/output).
// Every door built on the framework starts from these parts.
#include <memory>
#include <string>

#include "door/door.h"

namespace tempora {

class RealMachine {
 public:
  // The parts for `commandLine` (the arguments joined by single blanks).
  // Null, with the reason in `error`, when a LOCAL session has no terminal:
  // its caller is the sysop at that terminal, so nobody could answer. A
  // remote session without its /CONSOLE= goes on with the console in memory,
  // the reason told to the sysop through SysopNote.
  static std::unique_ptr<RealMachine> Open(const std::string& commandLine, std::string* error);
  ~RealMachine();
  RealMachine(const RealMachine&) = delete;
  RealMachine& operator=(const RealMachine&) = delete;

  // The Machine over these parts; they must outlive the session run on it.
  // Failures are told to the sysop through SysopNote; display files missing
  // from the door's directory are looked for in `displayFileFallback`.
  Machine machine(std::string displayFileFallback = {});

 private:
  struct Parts;
  explicit RealMachine(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace tempora
