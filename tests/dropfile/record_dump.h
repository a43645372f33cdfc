/*
 * Renders a session record as text and compares two records in tests. The dump writes the fields
 * in a fixed order, one per line, so gtest can show a line-by-line difference between two dumps.
 * The comparison macro checks the dumps first and then the records with their own equality
 * operator; both checks are non-fatal, so the second runs even when the first fails. The macro
 * expands each argument twice, so pass plain variables, not calls with side effects.
 */
#pragma once
// Test support: a session record as one "name=value" line per field, so a
// failed comparison shows exactly which fields differ.
#include <sstream>
#include <string>
#include <type_traits>

#include "dropfile/session_record.h"

namespace tempora::testing {

inline std::string RecordDump(const SessionRecord& r) {
  std::ostringstream out;
  // Prints one field. Strings are put in quotes so that empty values and leading or trailing
  // blanks stay visible, as in " FR " against "FR".
  auto put = [&out](const char* name, const auto& value) {
    // The decay strips the const reference from the parameter's type; without it the comparison
    // with std::string would never match. The branch must be chosen at compile time, because the
    // cast in the other one does not compile for a string.
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
      out << name << "=\"" << value << "\"\n";
    } else {
      // Widening makes one-byte integers print as numbers, not as characters.
      out << name << "=" << static_cast<long long>(value) << "\n";
    }
  };
// Takes both the label and the value from one token sequence, so the two cannot drift apart. It
// relies on the local names put and r and is therefore undefined again before the function ends.
#define TEMPORA_DUMP(field) put(#field, r.field)
  // The list is kept by hand. A field added to the record but not here still takes part in the
  // equality check, but a failure would not name it.
  TEMPORA_DUMP(userName);
  TEMPORA_DUMP(firstName);
  TEMPORA_DUMP(lastName);
  TEMPORA_DUMP(alias);
  TEMPORA_DUMP(city);
  TEMPORA_DUMP(password);
  TEMPORA_DUMP(homePhone);
  TEMPORA_DUMP(dataPhone);
  TEMPORA_DUMP(birthDate);
  TEMPORA_DUMP(userRecordNumber);
  TEMPORA_DUMP(isSysop);
  TEMPORA_DUMP(securityLevel);
  TEMPORA_DUMP(expertMode);
  TEMPORA_DUMP(pageLength);
  TEMPORA_DUMP(protocol);
  TEMPORA_DUMP(comment);
  TEMPORA_DUMP(timesOn);
  TEMPORA_DUMP(lastCallDate);
  TEMPORA_DUMP(uploads);
  TEMPORA_DUMP(downloads);
  TEMPORA_DUMP(lastScanDate);
  TEMPORA_DUMP(expirationDate);
  TEMPORA_DUMP(conference);
  TEMPORA_DUMP(elapsedToday);
  TEMPORA_DUMP(downloadBytesAllowed);
  TEMPORA_DUMP(minutesAllowed);
  TEMPORA_DUMP(minutesLeftAtEntry);
  TEMPORA_DUMP(logonMinute);
  TEMPORA_DUMP(logonTimeText);
  TEMPORA_DUMP(doorStartMinute);
  TEMPORA_DUMP(sysopTimeAdjust);
  TEMPORA_DUMP(minutesUsed);
  TEMPORA_DUMP(minutesLeft);
  TEMPORA_DUMP(ansiAvailable);
  TEMPORA_DUMP(ansiActive);
  TEMPORA_DUMP(graphicsText);
  TEMPORA_DUMP(localMode);
  TEMPORA_DUMP(localDisplay);
  TEMPORA_DUMP(comPort);
  TEMPORA_DUMP(comPortText);
  TEMPORA_DUMP(connectSpeed);
  TEMPORA_DUMP(lockedSpeed);
  TEMPORA_DUMP(errorCorrected);
  TEMPORA_DUMP(nodeNumber);
  TEMPORA_DUMP(dataBits);
  TEMPORA_DUMP(recordLocking);
  TEMPORA_DUMP(printerOn);
  TEMPORA_DUMP(pageBell);
  TEMPORA_DUMP(callerAlarm);
  TEMPORA_DUMP(dropFilePath);
  TEMPORA_DUMP(dropFileKind);
  TEMPORA_DUMP(dropFileLineEnd);
  TEMPORA_DUMP(bbsName);
  TEMPORA_DUMP(sysopFirstName);
  TEMPORA_DUMP(sysopLastName);
  TEMPORA_DUMP(sysopName);
  TEMPORA_DUMP(doorName);
  TEMPORA_DUMP(doorVersion);
  TEMPORA_DUMP(mainDirPath);
  TEMPORA_DUMP(genDirPath);
  // Only these decoded PCBoard values are printed. The raw bytes and the expiration date as read,
  // which the tests reach through r.pcboard, have no line, so a mismatch there appears only as a
  // failed equality check.
  TEMPORA_DUMP(pcbSysopFlag);
  TEMPORA_DUMP(pcbNodeChat);
  TEMPORA_DUMP(pcbLanguage);
  TEMPORA_DUMP(pcbDatPath);
  TEMPORA_DUMP(usersFilePath);
  TEMPORA_DUMP(usersSysVersion);
  // For nested members the macro argument contains a dot, which works for both uses: the label
  // becomes doorSys.connectSpeedText and the value is read from that path.
  TEMPORA_DUMP(doorSys.connectSpeedText);
  TEMPORA_DUMP(doorSys.secondsLeft);
  TEMPORA_DUMP(doorSys.conferences);
  TEMPORA_DUMP(doorSys.kbDownloadedToday);
  TEMPORA_DUMP(doorSys.kbDailyLimit);
  TEMPORA_DUMP(doorSys.sysopName);
  TEMPORA_DUMP(doorSys.eventTime);
  TEMPORA_DUMP(doorSys.ansiSupported);
  TEMPORA_DUMP(doorSys.recordLockingText);
  TEMPORA_DUMP(doorSys.defaultColour);
  TEMPORA_DUMP(doorSys.timeCredits);
  TEMPORA_DUMP(doorSys.timeCreditsGiven);
  TEMPORA_DUMP(doorSys.lastCallTime);
  TEMPORA_DUMP(doorSys.filesPerDay);
  TEMPORA_DUMP(doorSys.filesToday);
  TEMPORA_DUMP(doorSys.kbUploadedTotal);
  TEMPORA_DUMP(doorSys.kbDownloadedTotal);
  TEMPORA_DUMP(doorSys.doorsOpened);
  TEMPORA_DUMP(doorSys.messagesLeft);
  TEMPORA_DUMP(callinfo.line10);
  TEMPORA_DUMP(callinfo.logonLine);
  TEMPORA_DUMP(callinfo.conferences);
  TEMPORA_DUMP(callinfo.filesToday);
  TEMPORA_DUMP(callinfo.kbDailyLimit);
  TEMPORA_DUMP(callinfo.kbDownloadedToday);
  TEMPORA_DUMP(callinfo.line16);
  TEMPORA_DUMP(callinfo.lastCallLine);
  TEMPORA_DUMP(callinfo.line24);
  TEMPORA_DUMP(callinfo.line27);
  TEMPORA_DUMP(callinfo.localLine);
  TEMPORA_DUMP(callinfo.line32);
  TEMPORA_DUMP(callinfo.connectMessage);
  TEMPORA_DUMP(callinfo.line34);
  TEMPORA_DUMP(callinfo.line36);
  // The full path in the label matters here, since bbsName also exists at the top level and under
  // tribbs.
  TEMPORA_DUMP(dorinfo.bbsName);
  TEMPORA_DUMP(dorinfo.sysopFirstName);
  TEMPORA_DUMP(dorinfo.sysopLastName);
  TEMPORA_DUMP(dorinfo.speedLine);
  TEMPORA_DUMP(dorinfo.line6);
  TEMPORA_DUMP(dorinfo.line13);
  TEMPORA_DUMP(sfdoors.line8);
  TEMPORA_DUMP(sfdoors.line9);
  TEMPORA_DUMP(sfdoors.ansiLine);
  TEMPORA_DUMP(sfdoors.logonSeconds);
  TEMPORA_DUMP(sfdoors.line16);
  TEMPORA_DUMP(sfdoors.line17);
  TEMPORA_DUMP(sfdoors.line18);
  TEMPORA_DUMP(sfdoors.line19);
  TEMPORA_DUMP(sfdoors.line20);
  TEMPORA_DUMP(sfdoors.line22);
  TEMPORA_DUMP(sfdoors.line23);
  TEMPORA_DUMP(sfdoors.line25);
  TEMPORA_DUMP(sfdoors.filesToday);
  TEMPORA_DUMP(sfdoors.kbDailyLimit);
  TEMPORA_DUMP(sfdoors.kbDownloadedToday);
  TEMPORA_DUMP(sfdoors.kbUploadedTotal);
  TEMPORA_DUMP(sfdoors.kbDownloadedTotal);
  TEMPORA_DUMP(sfdoors.line33);
  TEMPORA_DUMP(userinfo.line3);
  TEMPORA_DUMP(userinfo.line4);
  TEMPORA_DUMP(userinfo.logonLine);
  TEMPORA_DUMP(userinfo.line7);
  TEMPORA_DUMP(userinfo.line9);
  TEMPORA_DUMP(userinfo.line10);
  TEMPORA_DUMP(userinfo.line11);
  TEMPORA_DUMP(userinfo.line12);
  TEMPORA_DUMP(userinfo.line13);
  TEMPORA_DUMP(userinfo.line14);
  TEMPORA_DUMP(userinfo.line16);
  TEMPORA_DUMP(userinfo.line17);
  TEMPORA_DUMP(userinfo.line18);
  TEMPORA_DUMP(gtuser.minutesAllowedA);
  TEMPORA_DUMP(gtuser.minutesAllowedB);
  TEMPORA_DUMP(tribbs.flowControl);
  TEMPORA_DUMP(tribbs.bbsName);
  TEMPORA_DUMP(door32.commType);
  TEMPORA_DUMP(door32.commHandle);
  TEMPORA_DUMP(door32.bbsId);
  TEMPORA_DUMP(door32.emulation);
#undef TEMPORA_DUMP
  // Every field ends its line with a newline, the last one included, so two dumps always have the
  // same number of lines unless a string value itself contains a line break.
  return out.str();
}

}  // namespace tempora::testing

// The readable comparison first (it names the fields that differ), then the
// whole-value one, which also covers the fields the dump leaves out.
#define EXPECT_SAME_RECORD(actual, expected)                                                     \
  do {                                                                                           \
    EXPECT_EQ(::tempora::testing::RecordDump(actual), ::tempora::testing::RecordDump(expected)); \
    EXPECT_TRUE((actual) == (expected));                                                         \
  } while (0)
