// PCBOARD.SYS: the 128-byte record PCBoard writes for the node and caller.
#include <algorithm>

#include "dropfile/number_text.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using pcboard_detail::SmallNumber;

// The layout. Flags are the two characters "-1" (true) or " 0".
constexpr Field kLocalDisplay{0, 2};
constexpr Field kPrinterOn{2, 2};
constexpr Field kPageBell{4, 2};
constexpr Field kCallerAlarm{6, 2};
constexpr Field kSysopFlag{8, 1};
constexpr Field kErrorCorrected{9, 2};
constexpr Field kGraphics{11, 1};
constexpr Field kNodeChat{12, 1};
constexpr Field kPortSpeed{13, 5};
constexpr Field kConnectSpeed{18, 5};
constexpr Field kUserRecord{23, 2};
constexpr Field kFirstName{25, 15};
constexpr Field kPassword{40, 12};
constexpr Field kLogonMinute{52, 2};
constexpr Field kMinutesUsed{54, 2};
constexpr Field kLogonTime{56, 5};
constexpr Field kMinutesAllowed{61, 2};
constexpr Field kDownloadKbytes{63, 2};
constexpr Field kConference{65, 1};
constexpr Field kLanguage{80, 4};
constexpr Field kUserName{84, 25};
constexpr Field kMinutesLeft{109, 2};
constexpr Field kNodeNumber{111, 1};
constexpr Field kComPort{125, 1};
// Encoding starts from the saved bytes and never puts this field, so its two characters go back as
// they were read.
constexpr Field kLastField{126, 2};  // unused by the door, closes the record
// These checks tie the hand-written offsets together: 84 + 25 must land on 109, and 126 + 2 must
// close the 128 bytes.
static_assert(kLanguage.offset == 80 && kUserName.end() == kMinutesLeft.offset);
static_assert(kLastField.end() == kPcboardSysSize);

// Only the exact text "-1" counts as true; " 0", blanks or anything else read as false.
Flag FlagOf(ByteView bytes, Field f) { return GetText(bytes, f) == "-1" ? -1 : 0; }
// Any nonzero flag is written as "-1", including the 1 the door uses for flags it sets itself.
void PutFlag(MutableByteView bytes, Field f, Flag flag) { PutText(bytes, f, flag ? "-1" : " 0"); }

}  // namespace

// Fills the record from the raw bytes and keeps a copy of them for EncodePcboardSys. For a kind
// other than PcboardSys, the password, minutes used, language and user name stay as the record
// already has them.
void DecodePcboardSys(ByteView bytes, DropFileKind kind, SessionRecord& record, int location) {
  if (bytes.size() < kPcboardSysSize) {
    throw Fault(err::InputPastEnd, location, "PCBOARD.SYS shorter than its record");
  }
  // Longer input is cut to 128 bytes here, because the copy below goes into an array of exactly
  // that size.
  bytes = bytes.first(kPcboardSysSize);
  std::copy(bytes.begin(), bytes.end(), record.pcboard.pcboardSys.begin());

  record.connectSpeed = UpperAscii(TrimBlanks(GetText(bytes, kConnectSpeed)));
  record.lockedSpeed = std::string(TrimBlanks(GetText(bytes, kPortSpeed)));

  record.localDisplay = FlagOf(bytes, kLocalDisplay);
  record.printerOn = FlagOf(bytes, kPrinterOn);
  record.pageBell = FlagOf(bytes, kPageBell);
  record.callerAlarm = FlagOf(bytes, kCallerAlarm);
  record.pcbSysopFlag = std::string(TrimBlanks(GetText(bytes, kSysopFlag)));
  record.errorCorrected = FlagOf(bytes, kErrorCorrected);
  const bool graphics = GetText(bytes, kGraphics) == "Y";
  record.ansiAvailable = graphics ? -1 : 0;
  record.graphicsText = graphics ? "Y" : "N";
  record.pcbNodeChat = GetText(bytes, kNodeChat);
  record.userRecordNumber = GetInt16(bytes, kUserRecord);
  // Record 1 of the USERS file is taken as the sysop's; this does not depend on the sysop flag
  // read above.
  record.isSysop = record.userRecordNumber == 1 ? -1 : 0;
  record.firstName = std::string(TrimBlanks(GetText(bytes, kFirstName)));
  record.logonMinute = GetInt16(bytes, kLogonMinute);
  record.logonTimeText = GetText(bytes, kLogonTime);
  record.minutesAllowed = GetInt16(bytes, kMinutesAllowed);
  // The file holds kilobytes and the record holds bytes: 100 becomes 102400. Even 32767 * 1024 =
  // 33553408 fits 32 bits.
  record.downloadBytesAllowed = std::int32_t{GetInt16(bytes, kDownloadKbytes)} * 1024;
  record.conference = GetText(bytes, kConference);
  record.minutesLeftAtEntry = GetInt16(bytes, kMinutesLeft);
  record.nodeNumber = GetByte(bytes, kNodeNumber);
  record.comPort = static_cast<std::int16_t>(SmallNumber(GetText(bytes, kComPort)));

  if (kind == DropFileKind::PcboardSys) {
    record.password = std::string(TrimBlanks(GetText(bytes, kPassword)));
    record.minutesUsed = GetInt16(bytes, kMinutesUsed);
    record.pcbLanguage = GetText(bytes, kLanguage);
    record.userName = std::string(TrimBlanks(GetText(bytes, kUserName)));
  }
}

// Starts from the bytes saved by DecodePcboardSys and overwrites only the fields put below, so the
// password, names and logon time go back unchanged. Decode must have run first, or the rest of the
// record would be zero bytes.
std::array<std::byte, kPcboardSysSize> EncodePcboardSys(const SessionRecord& record,
                                                        DropFileKind kind, int location) {
  std::array<std::byte, kPcboardSysSize> out = record.pcboard.pcboardSys;
  // Division drops a partial kilobyte: 102900 bytes become 100. The range check comes before
  // PutInt16 because the field has 16 bits: 33554432 bytes would be 32768 and throws, while
  // 33554431 still gives 32767.
  const std::int32_t kbytes = record.downloadBytesAllowed / 1024;
  if (kbytes < -32768 || kbytes > 32767) {
    throw Fault(err::Overflow, location, "download allowance beyond 16 bits");
  }
  PutFlag(out, kLocalDisplay, record.localDisplay);
  PutFlag(out, kPrinterOn, record.printerOn);
  PutFlag(out, kPageBell, record.pageBell);
  PutFlag(out, kCallerAlarm, record.callerAlarm);
  // Decode fills minutesLeftAtEntry, not minutesLeft, so the door has to set minutesLeft before
  // this runs; otherwise the caller goes back with its default of 0 minutes.
  PutInt16(out, kMinutesLeft, record.minutesLeft);
  PutInt16(out, kDownloadKbytes, kbytes);
  PutInt16(out, kMinutesUsed, record.minutesUsed);
  // The record's text may be longer than the one-character field, so only its first character is
  // passed on.
  PutText(out, kGraphics, std::string_view(record.graphicsText).substr(0, 1));
  PutText(out, kSysopFlag, record.pcbSysopFlag);
  PutText(out, kNodeChat, record.pcbNodeChat);
  // Decode reads the language only for this kind. For another kind the field keeps the bytes that
  // were saved.
  if (kind == DropFileKind::PcboardSys) PutText(out, kLanguage, TrimBlanks(record.pcbLanguage));
  return out;
}

}  // namespace tempora
