// The PCBoard readers and writers: which file each record comes from and
// goes back to, in which order. The bytes themselves are decoded and encoded
// by the pure layouts (pcboard_sys.cpp, pcboard_users.cpp, users_sys.cpp).
#include "dropfile/pcboard.h"

#include "dropfile/pcboard_files.h"

namespace tempora {
namespace {

using pcboard_detail::ReadAt;
using pcboard_detail::ReadDropFileAt;
using pcboard_detail::WriteAt;

constexpr int kBadRecordNumber = 63;

// Where the caller's record starts in the USERS file; the first record is 1.
std::size_t UsersRecordOffset(std::int16_t recordNumber, int location) {
  if (recordNumber < 1) throw Fault(kBadRecordNumber, location, "USERS record number below 1");
  return static_cast<std::size_t>(recordNumber - 1) * kUsersRecordSize;
}

void ReadUsersRecord(SessionRecord& record, DropFileKind kind, int location) {
  const std::size_t offset = UsersRecordOffset(record.userRecordNumber, location);
  const auto bytes = ReadAt(record.usersFilePath, offset, kUsersRecordSize, location);
  DecodeUsersRecord(bytes, kind, record, location);
}

}  // namespace

void ReadPcboardSys(SessionRecord& out, const DropFileContext& context) {
  constexpr int kLocation = pcboard_location::PcboardSysReader;
  // Filled in a copy, so a reader that fails leaves the record as it was.
  SessionRecord record = out;
  record.dropFileKind = DropFileKind::PcboardSys;
  const auto sys = ReadDropFileAt(record.dropFilePath, 0, kPcboardSysSize, kLocation);
  DecodePcboardSys(sys, DropFileKind::PcboardSys, record, kLocation);
  if (record.connectSpeed.empty()) throw PcboardEnd::NoCaller();

  ReadPcboardDat(record, DropFileKind::PcboardSys, context, kLocation);
  ReadUsersRecord(record, DropFileKind::PcboardSys, kLocation);
  out = std::move(record);
}

void ReadUsersSys(SessionRecord& out, const DropFileContext& context) {
  constexpr int kLocation = pcboard_location::UsersSysReader;
  SessionRecord record = out;
  record.dropFileKind = DropFileKind::UsersSys;

  const auto sys =
      ReadAt(PcboardSysBesideUsersSys(record.dropFilePath), 0, kPcboardSysSize, kLocation);
  if (sys.size() < kPcboardSysSize) throw PcboardEnd::ShortPcboardSys();
  DecodePcboardSys(sys, DropFileKind::UsersSys, record, kLocation);
  if (record.connectSpeed.empty()) throw PcboardEnd::NoCaller();

  ReadPcboardDat(record, DropFileKind::UsersSys, context, kLocation);
  ReadUsersRecord(record, DropFileKind::UsersSys, kLocation);

  const auto users = ReadAt(record.dropFilePath, 0, kUsersSysLongSize, kLocation);
  DecodeUsersSys(users, record, kLocation);
  out = std::move(record);
}

// Every record is encoded before the first is written: a value that does not
// fit its field ends the session with all three files as the BBS left them.

void WritePcboardSys(const SessionRecord& record, const DropFileContext&) {
  using namespace pcboard_location;
  const std::size_t usersOffset = UsersRecordOffset(record.userRecordNumber, UsersFileWrite);
  const auto users = EncodeUsersRecord(record, UsersFileWrite);
  const auto sys = EncodePcboardSys(record, DropFileKind::PcboardSys, PcboardSysWrite);

  WriteAt(record.usersFilePath, usersOffset, users, UsersFileWrite);
  WriteAt(record.dropFilePath, 0, sys, PcboardSysWrite);
}

void WriteUsersSys(const SessionRecord& record, const DropFileContext& context) {
  using namespace pcboard_location;
  const std::size_t usersOffset = UsersRecordOffset(record.userRecordNumber, UsersFileWrite);
  const auto users = EncodeUsersRecord(record, UsersFileWrite);
  const auto sys = EncodePcboardSys(record, DropFileKind::UsersSys, PcboardSysWrite);
  const auto usersSys = EncodeUsersSys(record, context.clock.TimeText(), UsersSysWrite);

  WriteAt(record.usersFilePath, usersOffset, users, UsersFileWrite);
  WriteAt(PcboardSysBesideUsersSys(record.dropFilePath), 0, sys, PcboardSysWrite);
  WriteAt(record.dropFilePath, 0, usersSys, UsersSysWrite);
}

}  // namespace tempora
