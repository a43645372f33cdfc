// The whole program on a DOOR.SYS of arbitrary bytes (the BBS writes it, but
// most of its fields are what callers typed there), with a caller who then
// types a few options and amounts. The first byte is the length of the
// caller's part at the end of the input; the bytes between are the drop
// file. A drop file the door cannot use ends the session with its error
// report; nothing may crash, hang or leave a torn account file, and a
// session that ends without an error leaves one whole account record whose
// balance keeps within 0 and the maximum.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/account_record.h"
#include "fuzz_input.h"
#include "harness/session.h"

namespace {

constexpr int kMaxBalance = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t typedLength = std::min<std::size_t>(data[0] % 32, size - 1);
  const std::string_view rest = tempora::fuzz::TextOf(data, size, 1);
  const std::string_view doorSys = rest.substr(0, rest.size() - typedLength);
  const std::string_view typed = rest.substr(rest.size() - typedLength);

  tempora::test::Session s("door.cfg");
  s.WriteFile("door.cfg", tempora::test::ConfigText("DOOR.SYS"));
  s.WriteFile("DOOR.SYS", doorSys);
  std::filesystem::create_directory(s.dir() / "nwork");
  s.line.Type(typed);
  if (s.RunProgram() != 0) __builtin_trap();

  const std::string accounts = s.ReadFile("tempora.dat").value_or("");
  if (accounts.size() % tempora::kAccountRecordSize != 0) __builtin_trap();
  if (!s.ErrorLog().empty()) return 0;
  if (accounts.size() != tempora::kAccountRecordSize) __builtin_trap();
  const auto record =
      tempora::DecodeAccountRecord(std::span<const std::byte, tempora::kAccountRecordSize>(
          reinterpret_cast<const std::byte*>(accounts.data()), tempora::kAccountRecordSize));
  if (record.balance < 0 || record.balance > kMaxBalance) __builtin_trap();
  return 0;
}
