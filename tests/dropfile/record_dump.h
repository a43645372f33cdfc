#pragma once
// Test support: a session record as one "name=value" line per field, so a
// failed comparison shows exactly which fields differ.
#include <sstream>
#include <string>

#include "dropfile/session_record.h"

namespace tempora::testing {

inline std::string RecordDump(const SessionRecord& r) {
  std::ostringstream out;
  auto put = [&out](const char* name, const auto& value) {
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
      out << name << "=\"" << value << "\"\n";
    } else {
      out << name << "=" << static_cast<long long>(value) << "\n";
    }
  };
#define TEMPORA_DUMP(field) put(#field, r.field)
  TEMPORA_DUMP(userName); TEMPORA_DUMP(firstName); TEMPORA_DUMP(lastName); TEMPORA_DUMP(alias);
  TEMPORA_DUMP(city); TEMPORA_DUMP(password); TEMPORA_DUMP(homePhone); TEMPORA_DUMP(dataPhone);
  TEMPORA_DUMP(birthDate); TEMPORA_DUMP(userRecordNumber); TEMPORA_DUMP(isSysop);
  TEMPORA_DUMP(securityLevel); TEMPORA_DUMP(expertMode); TEMPORA_DUMP(pageLength);
  TEMPORA_DUMP(protocol); TEMPORA_DUMP(comment); TEMPORA_DUMP(timesOn); TEMPORA_DUMP(lastCallDate);
  TEMPORA_DUMP(uploads); TEMPORA_DUMP(downloads); TEMPORA_DUMP(lastScanDate);
  TEMPORA_DUMP(expirationDate); TEMPORA_DUMP(conference); TEMPORA_DUMP(elapsedToday);
  TEMPORA_DUMP(downloadBytesAllowed); TEMPORA_DUMP(minutesAllowed);
  TEMPORA_DUMP(minutesLeftAtEntry); TEMPORA_DUMP(logonMinute); TEMPORA_DUMP(logonTimeText);
  TEMPORA_DUMP(doorStartMinute); TEMPORA_DUMP(sysopTimeAdjust); TEMPORA_DUMP(minutesUsed);
  TEMPORA_DUMP(minutesLeft);
  TEMPORA_DUMP(ansiAvailable); TEMPORA_DUMP(ansiActive); TEMPORA_DUMP(graphicsText);
  TEMPORA_DUMP(localMode); TEMPORA_DUMP(localDisplay); TEMPORA_DUMP(comPort); TEMPORA_DUMP(comPortText);
  TEMPORA_DUMP(connectSpeed); TEMPORA_DUMP(lockedSpeed); TEMPORA_DUMP(errorCorrected);
  TEMPORA_DUMP(nodeNumber); TEMPORA_DUMP(dataBits); TEMPORA_DUMP(recordLocking);
  TEMPORA_DUMP(printerOn); TEMPORA_DUMP(pageBell); TEMPORA_DUMP(callerAlarm);
  TEMPORA_DUMP(dropFilePath); TEMPORA_DUMP(dropFileKind); TEMPORA_DUMP(bbsName);
  TEMPORA_DUMP(sysopFirstName); TEMPORA_DUMP(sysopLastName); TEMPORA_DUMP(sysopName);
  TEMPORA_DUMP(doorName); TEMPORA_DUMP(doorVersion); TEMPORA_DUMP(mainDirPath);
  TEMPORA_DUMP(genDirPath); TEMPORA_DUMP(pcbSysopFlag); TEMPORA_DUMP(pcbNodeChat);
  TEMPORA_DUMP(pcbLanguage); TEMPORA_DUMP(pcbDatPath); TEMPORA_DUMP(usersFilePath);
  TEMPORA_DUMP(usersSysVersion);
  TEMPORA_DUMP(doorSys.connectSpeedText); TEMPORA_DUMP(doorSys.secondsLeft);
  TEMPORA_DUMP(doorSys.conferences); TEMPORA_DUMP(doorSys.kbDownloadedToday);
  TEMPORA_DUMP(doorSys.kbDailyLimit); TEMPORA_DUMP(doorSys.sysopName); TEMPORA_DUMP(doorSys.eventTime);
  TEMPORA_DUMP(doorSys.ansiSupported); TEMPORA_DUMP(doorSys.recordLockingText);
  TEMPORA_DUMP(doorSys.defaultColour); TEMPORA_DUMP(doorSys.timeCredits);
  TEMPORA_DUMP(doorSys.lastCallTime); TEMPORA_DUMP(doorSys.filesPerDay); TEMPORA_DUMP(doorSys.filesToday);
  TEMPORA_DUMP(doorSys.kbUploadedTotal); TEMPORA_DUMP(doorSys.kbDownloadedTotal);
  TEMPORA_DUMP(doorSys.doorsOpened); TEMPORA_DUMP(doorSys.messagesLeft);
#undef TEMPORA_DUMP
  return out.str();
}

}  // namespace tempora::testing
