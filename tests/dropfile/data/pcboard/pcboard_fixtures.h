#pragma once
// Our own PCBoard fixtures, built byte by byte from the published layouts:
// a PCBOARD.SYS, a USERS file of three callers, a PCBOARD.DAT and the two
// sizes of USERS.SYS. The numbers are encoded here by hand (not through the
// door's own field helpers), so a wrong byte order or offset in the door
// shows up as a difference.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/binary.h"

namespace tempora::testing::pcboard {

// A record under construction: a fill byte everywhere, then fields.
class Bytes {
 public:
  explicit Bytes(std::size_t size, char fill = ' ') : data_(size, fill) {}
  explicit Bytes(std::string data) : data_(std::move(data)) {}

  // Writes `text` at `offset`, exactly its bytes (NULs included).
  Bytes& Text(std::size_t offset, std::string_view text) {
    // An overwrite in place (std::string::replace trips a false -Wrestrict
    // in GCC 12 at -O2); the record grows only when a field runs past it.
    if (offset + text.size() > data_.size()) data_.resize(offset + text.size(), ' ');
    std::copy(text.begin(), text.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
  }
  // `text` padded to `width` with `pad`.
  Bytes& Padded(std::size_t offset, std::size_t width, std::string_view text, char pad) {
    std::string s(text);
    s.resize(width, pad);
    return Text(offset, s);
  }
  Bytes& U8(std::size_t offset, unsigned value) {
    data_[offset] = static_cast<char>(value & 0xFF);
    return *this;
  }
  Bytes& I16(std::size_t offset, long value) {
    data_[offset] = static_cast<char>(value & 0xFF);
    data_[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
    return *this;
  }
  Bytes& I32(std::size_t offset, long long value) {
    for (int i = 0; i < 4; ++i) data_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  // Bytes 0x80, 0x81, ... over a range, so an unused area that the door
  // must not touch is unlike anything the door writes.
  Bytes& Pattern(std::size_t offset, std::size_t width, unsigned start = 0x80) {
    for (std::size_t i = 0; i < width; ++i)
      data_[offset + i] = static_cast<char>((start + i) & 0xFF);
    return *this;
  }

  const std::string& str() const { return data_; }
  ByteView view() const { return AsBytes(data_); }
  std::size_t size() const { return data_.size(); }

 private:
  std::string data_;
};

inline std::string Str(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The PCBOARD.SYS of a remote caller, John Q Public, record 3 of the USERS
// file, on node 2 through the first port.
inline Bytes CallerPcboardSys() {
  Bytes b(128);
  b.Text(0, "-1").Text(2, " 0").Text(4, "-1").Text(6, " 0");
  b.Text(8, " ");       // sysop flag: blank
  b.Text(9, "-1");      // error-correcting
  b.Text(11, "Y");      // graphics
  b.Text(12, "A");      // node chat status
  b.Text(13, "38400");  // port speed
  b.Text(18, "14400");  // connect speed
  b.I16(23, 3);         // record in USERS
  b.Padded(25, 15, "JOHN", ' ');
  b.Padded(40, 12, "SECRET", ' ');
  b.I16(52, 14 * 60 + 5);  // logon minute
  b.I16(54, 12);           // minutes used
  b.Text(56, "14:05");
  b.I16(61, 60);    // minutes allowed
  b.I16(63, 100);   // download kilobytes
  b.Text(65, "2");  // conference
  b.Pattern(66, 14);
  b.Text(80, " FR ");  // language
  b.Padded(84, 25, "JOHN Q PUBLIC", ' ');
  b.I16(109, 48);  // minutes left
  b.U8(111, 2);    // node
  b.Pattern(112, 13, 0x90);
  b.Text(125, "1");  // port
  b.Pattern(126, 2, 0xA0);
  return b;
}

// One USERS record. Every byte the door does not own is a pattern.
inline Bytes UsersRecord(unsigned patternStart) {
  Bytes b(400);
  b.Pattern(0, 400, patternStart);
  b.Padded(25, 24, "SPRINGFIELD", ' ');
  b.Padded(61, 13, "217-555-0100", ' ');
  b.Padded(74, 13, "217-555-0199", ' ');
  b.Text(87, "950317");   // last call, yymmdd
  b.Text(98, "Y");        // expert
  b.Text(99, "Z");        // protocol
  b.Text(101, "950301");  // last new-files scan
  b.U8(107, 110);         // security
  b.I16(108, 57);         // calls
  b.U8(110, 23);          // page length
  b.I16(111, 40000);      // uploads: above 32767, reads back negative
  b.I16(113, 9);          // downloads
  b.Padded(123, 30, "LIKES THE BANK", ' ');
  b.I16(183, 15);         // minutes today
  b.Text(185, "991231");  // expiration
  return b;
}

// Three callers; the one of CallerPcboardSys is record 3.
inline std::string UsersFile() {
  return UsersRecord(0x10).str() + UsersRecord(0x30).str() + UsersRecord(0x50).str();
}

// A PCBOARD.DAT of `count` lines, CR LF ended, with `overrides` by line number.
inline std::string PcboardDat(const std::map<int, std::string>& overrides, int count = 119,
                              std::string_view end = "\r\n") {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    auto it = overrides.find(n);
    text += it != overrides.end() ? it->second : "setting " + std::to_string(n);
    text += end;
  }
  return text;
}

// USERS.SYS with the header version `version` and `size` bytes (258 or 285).
inline Bytes CallerUsersSys(long version, std::size_t size) {
  Bytes b(size, '\0');
  b.I16(0, version);
  b.Pattern(2, 37, 0xC0);
  b.U8(39, 0);  // update marker
  b.Padded(40, 26, "JOHN PUBLIC", '\0');
  b.Padded(66, 25, "SPRINGFIELD", '\0');
  b.Padded(91, 13, "SECRET", '\0');
  b.Padded(104, 14, "217-555-0100", '\0');
  b.Padded(118, 14, " 217-555-0199 ", ' ');
  b.I16(132, 34774);  // last call, day number
  b.Text(134, "09:41 ");
  b.U8(140, 1);  // expert
  b.Text(141, "Z");
  b.Pattern(142, 3, 0xE0);
  b.I16(145, 1200);  // security, 16-bit here
  b.I16(147, 57);
  b.U8(149, 23);
  b.I16(150, 7);
  b.I16(152, 9);
  b.Text(154, "\x01\x02\x03\x04");  // bytes downloaded today
  b.Padded(158, 31, "LIKES THE BANK", '\0');
  b.Pattern(189, 31, 0x20);
  b.I16(220, 15);     // minutes today
  b.I16(222, 36524);  // expiration, day number
  b.Pattern(224, 2, 0xF0);
  b.I16(226, 7);          // last conference
  b.I32(228, 123456789);  // total downloaded
  b.I32(232, -2);         // total uploaded
  b.U8(236, 0x44);        // delete flag
  b.Pattern(237, 13, 0x60);
  b.I32(250, 31);  // messages read
  b.I32(254, 4);   // messages left
  if (size == 285) {
    b.Text(258, "1");
    b.Padded(259, 26, "TIMEKEEPER", '\0');
  }
  return b;
}

}  // namespace tempora::testing::pcboard
