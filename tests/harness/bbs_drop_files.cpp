/*
 * Builds the text of DOOR.SYS and DOOR32.SYS in memory, a pair of functions for each of two BBSes,
 * and leaves storing it to the test. Each function sets the caller's details into an otherwise
 * largely fixed list and joins it with that BBS's line ending. A line's position alone gives it
 * its meaning, so an entry added or dropped shifts the fields after it.
 */
#include "harness/bbs_drop_files.h"

#include <vector>

#include "dropfile/text_lines.h"
#include "harness/session.h"

namespace tempora::test {

std::string SynchronetDoorSys(const BbsCaller& caller, const std::string& nodeDir,
                              const std::string& dataDir, long minutes) {
  const std::string node = std::to_string(caller.node);
  // Time left is the day's time plus the Minutes.
  const std::string left = std::to_string(60 + (minutes > 32707 ? 32707 : minutes));
  // The order is that of DoorSysLines, 52 entries. The real name is in none of them;
  // SynchronetDoor32 carries it.
  const std::vector<std::string> lines = {"COM1:",
                                          "115200",
                                          "8",
                                          node,
                                          "115200",
                                          "Y",
                                          "Y",
                                          "Y",
                                          "Y",
                                          caller.userName,
                                          "Port Vesta, OR",
                                          "503-555-0142",
                                          "503-555-0142",
                                          "SECRET7",
                                          "50",
                                          "12",
                                          "01/03/27",
                                          std::to_string(60 * std::stol(left)),
                                          left,
                                          "GR",
                                          "24",
                                          "N",
                                          "",
                                          "0",
                                          "00/00/00",
                                          "2",
                                          "Z",
                                          "0",
                                          "0",
                                          "0",
                                          "0",
                                          "00/00/00",
                                          nodeDir,
                                          dataDir,
                                          "Rowan Vale",
                                          "Inky",
                                          "00:00",
                                          "Y",
                                          "N",
                                          "Y",
                                          "7",
                                          std::to_string(minutes > 32767 ? 32767 : minutes),
                                          "01/03/27",
                                          "04:10",
                                          "21:02",
                                          "999",
                                          "0",
                                          "0",
                                          "0",
                                          "",
                                          "0",
                                          "3"};
  return JoinLines(lines, "\n");
}

// `minutesLeft` is written as given, without the 60 that SynchronetDoorSys adds: for matching
// files a test passes 90 here and 30 there.
std::string SynchronetDoor32(const BbsCaller& caller, int minutesLeft) {
  return JoinLines(
      {"0", "-1", "115200", "Synchronet BBS for Linux  Version 3.22a", "2", caller.realName,
       caller.userName, "50", std::to_string(minutesLeft), "1", std::to_string(caller.node)},
      "\n");
}

std::string EnigmaDoorSys(const BbsCaller& caller) {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM1:";
  lines[3] = std::to_string(caller.node);
  lines[9] = caller.realName;
  // The seconds agree with the minutes on the next line: 256 * 60 = 15360.
  lines[17] = "15360";
  lines[18] = "256";
  lines[35] = caller.userName;
  return JoinLines(lines, "\r\n");
}

std::string EnigmaDoor32(const BbsCaller& caller) {
  return JoinLines({"2", "-1", "0", "ENiGMA 1/2 v0.5.0-beta", "1", caller.realName, caller.userName,
                    "10", "546", "1", std::to_string(caller.node)},
                   "\r\n");
}

}  // namespace tempora::test
