#pragma once
// Drop files laid out as the BBSes the guide has recipes for write them, for
// tests that run the door as that BBS would.
//
//   Synchronet 3.2x, a native door: LF line ends; DOOR.SYS line 1 COM1:,
//   line 10 the user name (unique), 33 the node directory, 34 the data
//   directory, 36 the chat handle, 42 the user's Minutes (at most 32767);
//   DOOR32.SYS on standard I/O: line type 0 and handle -1, line 6 the real
//   name, 7 the user name, 9 the minutes left.
//   ENiGMA 1/2: CR LF; the real name in DOOR32.SYS line 6 and DOOR.SYS line
//   10, the unique user name in lines 7 and 36; invented times (546 minutes
//   in DOOR32.SYS, 256 in DOOR.SYS); DOOR32.SYS line type 2 with handle -1.
#include <string>

namespace tempora::test {

struct BbsCaller {
  std::string realName = "Ada Quill";
  std::string userName = "inkwell";
  int node = 1;
};

// `nodeDir` and `dataDir` end in "/", as Synchronet writes them.
std::string SynchronetDoorSys(const BbsCaller& caller, const std::string& nodeDir,
                              const std::string& dataDir, long minutes);
std::string SynchronetDoor32(const BbsCaller& caller, int minutesLeft);
std::string EnigmaDoorSys(const BbsCaller& caller);
std::string EnigmaDoor32(const BbsCaller& caller);

}  // namespace tempora::test
