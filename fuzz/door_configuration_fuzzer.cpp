// The configuration file on arbitrary bytes: the framework's lines, the
// drop-file kind its path selects, and the bank's five settings that follow.
// A Fault for too few lines or a number beyond 16 bits is the expected answer
// to bad input; anything else is a finding. So is a field that keeps a line
// end or an edge blank, or a tail that is not the rest of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "door/configuration.h"
#include "dropfile/drop_file.h"
#include "fuzz_input.h"
#include "machine/fault.h"

namespace {

// Values that hold tokens themselves: a later token is looked for in the
// text as already substituted, and the substitution must still end.
std::string Environment(std::string_view name) {
  if (name == "PCBDRIVE") return "%PCBDIR%%PCBDRIVE%";
  if (name == "PCBDIR") return "/bbs/%PCBNODE%";
  if (name == "PCBNODE") return "%WCNODEID%7";
  return "";
}

bool Trimmed(std::string_view field) {
  if (field.find_first_of("\r\n") != std::string_view::npos) return false;
  return field.empty() || (field.front() != ' ' && field.back() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tempora::fuzz::TextOf(data, size);
  tempora::ConfigurationLines config;
  try {
    config = tempora::ParseConfiguration(bytes, Environment, 3);
  } catch (const tempora::Fault& f) {
    if (f.errorNumber() != tempora::err::InputPastEnd && f.errorNumber() != tempora::err::Overflow)
      __builtin_trap();
    return 0;
  }
  if (!Trimmed(config.bbsName) || !Trimmed(config.sysopFirstName) ||
      !Trimmed(config.sysopLastName) ||
      config.dropFilePath.find_first_of("\r\n") != std::string::npos)
    __builtin_trap();
  if (config.tail.size() > bytes.size() || !bytes.ends_with(config.tail)) __builtin_trap();
  const tempora::DropFileKind kind = tempora::KindForPath(config.dropFilePath);
  if (kind != tempora::DropFileKind::GtuserBbs &&
      (config.gtuserPort != 0 || config.gtuserNode != 0))
    __builtin_trap();
  try {
    const tempora::BankSettings settings = tempora::ParseBankSettings(config.tail);
    tempora::ResolveMultitasker(settings.Multitasker, {});
  } catch (const tempora::Fault& f) {
    if (f.errorNumber() != tempora::err::InputPastEnd && f.errorNumber() != tempora::err::Overflow)
      __builtin_trap();
  }
  return 0;
}
