#pragma once
// Everything the door knows about the caller, the line and the time, filled
// by one drop-file reader at start-up and written back by the matching writer
// at the end. Flags are 16-bit integers: 0 false, -1 when set from a
// comparison or a drop file, 1 where the door sets them itself.
#include <cstdint>
#include <string>

#include "dropfile/bbsdev_fields.h"
#include "dropfile/callinfo_fields.h"
#include "dropfile/door32_fields.h"
#include "dropfile/door_sys_fields.h"
#include "dropfile/dorinfo_fields.h"
#include "dropfile/gtuser_fields.h"
#include "dropfile/pcboard_fields.h"
#include "dropfile/sfdoors_fields.h"
#include "dropfile/tribbs_fields.h"
#include "dropfile/userinfo_fields.h"

namespace tempora {

using Flag = std::int16_t;

// Which drop-file layout is in use.
enum class DropFileKind : std::int16_t {
  None = 0,
  PcboardSys = 1,
  UsersSys = 2,
  DoorSys = 3,
  CallinfoBbs = 4,
  DorinfoDef = 6,
  SfdoorsDat = 7,
  UserinfoDat = 8,
  GtuserBbs = 9,
  TribbsSys = 10,
  Door32Sys = 11,
  BbsdevDrp = 12,
};

struct SessionRecord {
  // Caller.
  std::string userName;
  std::string firstName;
  std::string lastName;
  std::string alias;
  std::string city;
  std::string password;  // only copied back, never shown, logged or compared
  std::string homePhone;
  std::string dataPhone;
  std::string birthDate;
  std::int16_t userRecordNumber = 0;
  Flag isSysop = 0;
  std::int32_t securityLevel = 0;
  std::string expertMode;
  std::int16_t pageLength = 0;
  std::string protocol;
  std::string comment;
  std::int16_t timesOn = 0;
  std::string lastCallDate;  // mm-dd-yy
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::string lastScanDate;
  std::string expirationDate;
  std::string conference;
  std::int16_t elapsedToday = 0;
  std::int32_t downloadBytesAllowed = 0;
  std::int16_t minutesAllowed = 0;

  // Time, in whole minutes.
  std::int16_t minutesLeftAtEntry = 0;
  std::int16_t logonMinute = 0;
  std::string logonTimeText;  // "hh:mm"
  std::int16_t doorStartMinute = 0;
  std::int16_t sysopTimeAdjust = 0;
  std::int16_t minutesUsed = 0;
  std::int16_t minutesLeft = 0;

  // Terminal and line.
  Flag ansiAvailable = 0;
  Flag ansiActive = 0;
  std::string graphicsText;
  Flag localMode = 0;
  Flag localDisplay = 0;
  std::int16_t comPort = 0;
  std::string comPortText;
  std::string connectSpeed;
  std::string lockedSpeed;
  Flag errorCorrected = 0;
  std::int16_t nodeNumber = 0;
  std::int16_t dataBits = 0;
  Flag recordLocking = 0;
  Flag printerOn = 0;
  Flag pageBell = 0;
  Flag callerAlarm = 0;
  // The IANA name of the character set the caller's terminal speaks, when
  // the drop file names one (BBSDEV.DRP line 12); empty otherwise.
  std::string characterSet;

  // Installation and control.
  std::string dropFilePath;
  DropFileKind dropFileKind = DropFileKind::None;
  // The line end a text drop file was read with, for its write-back.
  std::string dropFileLineEnd = "\r\n";
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string sysopName;
  std::string doorName;
  std::string doorVersion;
  std::string mainDirPath;
  std::string genDirPath;
  std::string pcbSysopFlag;
  std::string pcbNodeChat;
  std::string pcbLanguage;
  std::string pcbDatPath;
  std::string usersFilePath;
  std::int16_t usersSysVersion = 0;

  // Fields only one format reads and writes back unchanged.
  DoorSysFields doorSys;
  PcboardFields pcboard;  // PCBOARD.SYS, USERS.SYS and the USERS file
  CallinfoFields callinfo;
  DorinfoFields dorinfo;
  SfdoorsFields sfdoors;
  UserinfoFields userinfo;
  GtuserFields gtuser;
  TribbsFields tribbs;
  Door32Fields door32;
  BbsdevFields bbsdev;

  friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

}  // namespace tempora
