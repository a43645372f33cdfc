#pragma once
// Fields that only the PCBoard formats read and write back unchanged:
// PCBOARD.SYS, the caller's record of the USERS file, and USERS.SYS.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tempora {

inline constexpr std::size_t kPcboardSysSize = 128;
inline constexpr std::size_t kUsersRecordSize = 400;
inline constexpr std::size_t kUsersSysShortSize = 258;  // header version below 1500
inline constexpr std::size_t kUsersSysLongSize = 285;   // version 1500 and later: alias
inline constexpr std::int16_t kUsersSysAliasVersion = 1500;

struct PcboardFields {
  // The records as read at start-up. The writers change only the fields they
  // own and write every other byte back as it was, so whatever PCBoard keeps
  // in the parts the door does not know survives the session.
  std::array<std::byte, kPcboardSysSize> pcboardSys{};
  std::array<std::byte, kUsersRecordSize> usersRecord{};
  std::vector<std::byte> usersSys;  // 258 or 285 bytes; empty for PCBOARD.SYS sessions

  // USERS.SYS values PCBoard expects back exactly as they were.
  std::array<std::byte, 4> bytesDownloadedToday{};
  std::int16_t lastConference = 0;
  std::int32_t totalBytesDownloaded = 0;
  std::int32_t totalBytesUploaded = 0;
  std::uint8_t deleteFlag = 0;

  // The USERS file's expiration date as read. Its two-digit year cannot say
  // which century it means, so while the door has not changed the date,
  // USERS.SYS keeps the day number PCBoard wrote (see EncodeUsersSys).
  std::string expirationDateAsRead;

  friend bool operator==(const PcboardFields&, const PcboardFields&) = default;
};

}  // namespace tempora
