// USERS.SYS: a 40-byte header and the caller's user record, which PCBoard
// reads back after the door; 258 bytes, or 285 with the alias from header
// version 1500. PCBoard pads its texts here with NULs.
#include <algorithm>
#include <string>

#include "dropfile/number_text.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

using pcboard_detail::ByteOrOverflow;
using pcboard_detail::CharsAt;
using pcboard_detail::CleanText;
using pcboard_detail::SmallNumber;

constexpr Field kVersion{0, 2};
constexpr Field kUpdateMarker{39, 1};
constexpr Field kUserName{40, 26};
constexpr Field kCity{66, 25};
constexpr Field kPassword{91, 13};
constexpr Field kDataPhone{104, 14};
constexpr Field kHomePhone{118, 14};
constexpr Field kLastCallTime{134, 6};
constexpr Field kExpertMode{140, 1};
constexpr Field kProtocol{141, 1};
constexpr Field kSecurityLevel{145, 2};
constexpr Field kTimesOn{147, 2};
constexpr Field kPageLength{149, 1};
constexpr Field kUploads{150, 2};
constexpr Field kDownloads{152, 2};
constexpr Field kBytesToday{154, 4};
constexpr Field kComment{158, 31};
constexpr Field kElapsedToday{220, 2};
constexpr Field kExpiration{222, 2};
constexpr Field kLastConference{226, 2};
constexpr Field kTotalDownloaded{228, 4};
constexpr Field kTotalUploaded{232, 4};
constexpr Field kDeleteFlag{236, 1};
constexpr Field kMessagesRead{250, 4};
constexpr Field kMessagesLeft{254, 4};
constexpr Field kAliasMarker{258, 1};
constexpr Field kAlias{259, 26};
static_assert(kMessagesLeft.end() == kUsersSysShortSize);
static_assert(kAlias.end() == kUsersSysLongSize);
static_assert(kUserName.end() == kCity.offset && kCity.end() == kPassword.offset &&
              kPassword.end() == kDataPhone.offset && kDataPhone.end() == kHomePhone.offset);

// Days of the year before the first of each month, in the year's 365 days.
constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

std::int16_t JulianDayNumber(int year, int month, int day) {
  // PCBoard's own arithmetic, kept exactly: a year of 365.25 days in
  // hundredths, one day less before March of every fourth year.
  // (Wider than 32 bits only so that absurd years cannot overflow.)
  std::int64_t t = std::int64_t{year} * 36525;
  if (t % 100 == 0 && month < 3) --t;
  std::int64_t j = (t - 69397500) / 100 + day;
  if (month >= 1 && month <= 12) j += kDaysBefore[month];
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(j)));
}

std::int16_t JulianOfYymmdd(std::string_view yymmdd) {
  // Two characters each, so the numbers stay within -9 and 99.
  const auto year = (SmallNumber(CharsAt(yymmdd, 1, 2)));
  const auto month = (SmallNumber(CharsAt(yymmdd, 3, 2)));
  const auto day = (SmallNumber(CharsAt(yymmdd, 5, 2)));
  return JulianDayNumber(1900 + year, month, day);
}

std::size_t UsersSysSize(std::int16_t version) {
  return version >= kUsersSysAliasVersion ? kUsersSysLongSize : kUsersSysShortSize;
}

void DecodeUsersSys(ByteView bytes, SessionRecord& record, int location) {
  if (bytes.size() < kUsersSysShortSize) {
    throw Fault(err::InputPastEnd, location, "USERS.SYS shorter than its record");
  }
  const std::int16_t version = GetInt16(bytes, kVersion);
  const std::size_t size = UsersSysSize(version);
  if (bytes.size() < size) {
    throw Fault(err::InputPastEnd, location, "USERS.SYS shorter than its version's record");
  }
  bytes = bytes.first(size);
  record.pcboard.usersSys.assign(bytes.begin(), bytes.end());
  record.usersSysVersion = version;

  record.userName = CleanText(GetText(bytes, kUserName));
  record.city = CleanText(GetText(bytes, kCity));
  record.password = CleanText(GetText(bytes, kPassword));
  record.dataPhone = std::string(TrimBlanks(GetText(bytes, kDataPhone)));
  record.homePhone = std::string(TrimBlanks(GetText(bytes, kHomePhone)));
  record.expertMode = GetByte(bytes, kExpertMode) == 1 ? "Y" : "N";
  record.protocol = GetText(bytes, kProtocol);
  record.securityLevel = GetInt16(bytes, kSecurityLevel);
  record.timesOn = GetInt16(bytes, kTimesOn);
  record.pageLength = GetByte(bytes, kPageLength);
  record.uploads = GetInt16(bytes, kUploads);
  record.downloads = GetInt16(bytes, kDownloads);
  record.comment = CleanText(GetText(bytes, kComment));
  record.elapsedToday = GetInt16(bytes, kElapsedToday);

  PcboardFields& carried = record.pcboard;
  carried.bytesDownloadedToday = GetRaw<4>(bytes, kBytesToday);
  carried.lastConference = GetInt16(bytes, kLastConference);
  carried.totalBytesDownloaded = GetInt32(bytes, kTotalDownloaded);
  carried.totalBytesUploaded = GetInt32(bytes, kTotalUploaded);
  carried.deleteFlag = GetByte(bytes, kDeleteFlag);

  record.alias.clear();
  // The character "0" marks an alias that is not to be used; any other
  // byte, a NUL included, means the field holds one.
  if (size == kUsersSysLongSize && GetText(bytes, kAliasMarker) != "0") {
    record.alias = CleanText(GetText(bytes, kAlias));
  }
}

std::vector<std::byte> EncodeUsersSys(const SessionRecord& record, std::string_view timeText,
                                      int location) {
  const std::size_t size = UsersSysSize(record.usersSysVersion);
  std::vector<std::byte> out = record.pcboard.usersSys;
  out.resize(size);  // zeros only if the kept copy went missing
  const std::uint8_t pageLength = ByteOrOverflow(record.pageLength, location, "page length");
  const std::int32_t elapsed = std::int32_t{record.elapsedToday} + record.sysopTimeAdjust;
  if (elapsed < -32768 || elapsed > 32767) throw Fault(err::Overflow, location, "minutes today");

  const PcboardFields& carried = record.pcboard;
  PutByte(out, kUpdateMarker, 1);
  PutText(out, kLastCallTime, std::string(CharsAt(timeText, 1, 5)) + " ");
  PutText(out, kProtocol, CharsAt(record.protocol, 1, 1));
  PutInt16(out, kSecurityLevel, record.securityLevel);
  PutByte(out, kPageLength, pageLength);
  PutInt16(out, kUploads, record.uploads);
  PutInt16(out, kDownloads, record.downloads);
  PutRaw(out, kBytesToday, carried.bytesDownloadedToday);
  PutInt16(out, kElapsedToday, elapsed);
  // yymmdd counts every year from 1900, so a date of this century would go
  // back as one a hundred years past and the BBS would take the caller's
  // subscription for expired. PCBoard's own number stands until the door
  // changes the date.
  const bool expirationAsRead =
      !record.pcboard.usersSys.empty() && record.expirationDate == carried.expirationDateAsRead;
  if (!expirationAsRead) PutInt16(out, kExpiration, JulianOfYymmdd(record.expirationDate));
  PutInt16(out, kLastConference, carried.lastConference);
  PutInt32(out, kTotalDownloaded, carried.totalBytesDownloaded);
  PutInt32(out, kTotalUploaded, carried.totalBytesUploaded);
  PutByte(out, kDeleteFlag, carried.deleteFlag);
  PutInt32(out, kMessagesRead, 0);
  PutInt32(out, kMessagesLeft, 0);
  if (size == kUsersSysLongSize) PutText(out, kAlias, record.alias);
  return out;
}

}  // namespace tempora
