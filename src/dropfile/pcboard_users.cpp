// The caller's 400-byte record of PCBoard's USERS file.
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

// Each pair is the offset from 0 and the length, so the city takes bytes 25 to 48 of the record.
constexpr Field kCity{25, 24};
constexpr Field kDataPhone{61, 13};
constexpr Field kHomePhone{74, 13};
constexpr Field kLastCall{87, 6};  // yymmdd
constexpr Field kExpertMode{98, 1};
constexpr Field kProtocol{99, 1};
constexpr Field kLastScan{101, 6};
constexpr Field kSecurityLevel{107, 1};
constexpr Field kTimesOn{108, 2};
constexpr Field kPageLength{110, 1};
constexpr Field kUploads{111, 2};
constexpr Field kDownloads{113, 2};
constexpr Field kComment{123, 30};
constexpr Field kElapsedToday{183, 2};
constexpr Field kExpiration{185, 6};  // yymmdd
static_assert(kExpiration.end() <= kUsersRecordSize);
static_assert(kCity.end() <= kDataPhone.offset && kDataPhone.end() == kHomePhone.offset);

}  // namespace

// Saves the whole record for EncodeUsersRecord, then reads the three dates for either kind. The
// remaining fields are taken only in a PCBOARD.SYS session; for another kind the record keeps the
// values it already has.
void DecodeUsersRecord(ByteView bytes, DropFileKind kind, SessionRecord& record, int location) {
  if (bytes.size() < kUsersRecordSize) {
    throw Fault(err::InputPastEnd, location, "USERS record beyond the end of the file");
  }
  bytes = bytes.first(kUsersRecordSize);
  std::copy(bytes.begin(), bytes.end(), record.pcboard.usersRecord.begin());

  // yymmdd becomes mm-dd-yy.
  const std::string lastCall(TrimBlanks(GetText(bytes, kLastCall)));
  // "940315" becomes "03-15-94". CharsAt returns an empty text past the end, so an all-blank date
  // gives "--" instead of throwing.
  record.lastCallDate = std::string(CharsAt(lastCall, 3, 2)) + "-" +
                        std::string(CharsAt(lastCall, 5, 2)) + "-" +
                        std::string(CharsAt(lastCall, 1, 2));
  record.lastScanDate = GetText(bytes, kLastScan);
  record.expirationDate = GetText(bytes, kExpiration);
  // This second copy stays as read while the door may change expirationDate; comparing the two
  // shows whether it did.
  record.pcboard.expirationDateAsRead = record.expirationDate;
  // Anything read below this line is skipped for the other kinds, so a field both kinds need has
  // to go above it.
  if (kind != DropFileKind::PcboardSys) return;

  record.city = std::string(TrimBlanks(GetText(bytes, kCity)));
  record.dataPhone = std::string(TrimBlanks(GetText(bytes, kDataPhone)));
  record.homePhone = std::string(TrimBlanks(GetText(bytes, kHomePhone)));
  record.expertMode = GetText(bytes, kExpertMode);
  record.protocol = GetText(bytes, kProtocol);
  record.securityLevel = GetByte(bytes, kSecurityLevel);
  record.timesOn = GetInt16(bytes, kTimesOn);
  record.pageLength = GetByte(bytes, kPageLength);
  record.uploads = GetInt16(bytes, kUploads);
  record.downloads = GetInt16(bytes, kDownloads);
  record.comment = GetText(bytes, kComment);
  // Read only: EncodeUsersRecord does not put this field, so a change to elapsedToday never
  // reaches the USERS file.
  record.elapsedToday = GetInt16(bytes, kElapsedToday);
}

// Overlays the door's fields on the record saved by DecodeUsersRecord, so bytes outside them
// survive. It works on a copy and leaves `record` alone, and a failed range check throws before
// any result exists.
std::array<std::byte, kUsersRecordSize> EncodeUsersRecord(const SessionRecord& record,
                                                          int location) {
  std::array<std::byte, kUsersRecordSize> out = record.pcboard.usersRecord;
  // The record holds wider integers than these one-byte fields. A level of 300 throws an overflow
  // fault here; a plain cast would quietly store 44.
  const std::uint8_t security = ByteOrOverflow(record.securityLevel, location, "security level");
  const std::uint8_t pageLength = ByteOrOverflow(record.pageLength, location, "page length");

  PutText(out, kCity, record.city);
  PutText(out, kDataPhone, record.dataPhone);
  PutText(out, kHomePhone, record.homePhone);
  // mm-dd-yy goes back as yymmdd.
  const std::string_view lastCall = record.lastCallDate;
  // The reverse of the decoding: from "03-15-94" the characters at 7, 1 and 4 give "94", "03" and
  // "15", joined as "940315".
  PutText(out, kLastCall,
          std::string(CharsAt(lastCall, 7, 2)) + std::string(CharsAt(lastCall, 1, 2)) +
              std::string(CharsAt(lastCall, 4, 2)));
  // CharsAt cuts the text to the field's single character and accepts an empty one, where indexing
  // would not.
  PutText(out, kExpertMode, CharsAt(record.expertMode, 1, 1));
  PutText(out, kProtocol, CharsAt(record.protocol, 1, 1));
  PutText(out, kLastScan, record.lastScanDate);
  PutByte(out, kSecurityLevel, security);
  PutInt16(out, kTimesOn, record.timesOn);
  PutByte(out, kPageLength, pageLength);
  PutInt16(out, kUploads, record.uploads);
  PutInt16(out, kDownloads, record.downloads);
  PutText(out, kComment, record.comment);
  PutText(out, kExpiration, record.expirationDate);
  return out;
}

}  // namespace tempora
