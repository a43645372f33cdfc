// Writes the fuzz seeds of the PCBoard formats from our fixtures:
//   make_corpus <dir>  ->  <dir>/{pcboard_sys,pcboard_users,pcboard_dat,pcboard_users_sys}/...
// Build: c++ -std=c++20 -I src -I tests tests/dropfile/data/pcboard/make_corpus.cpp
#include <filesystem>
#include <fstream>
#include <string>

#include "dropfile/data/pcboard/pcboard_fixtures.h"

namespace {

// The directory is created first because ofstream does not make missing ones. Binary mode keeps CR
// LF and LF seeds distinct on every platform, and an existing seed of the same name is
// overwritten.
void Put(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tempora::testing::pcboard;
  const std::filesystem::path root = argc > 1 ? argv[1] : "corpus";

  Put(root / "pcboard_sys", "caller", CallerPcboardSys().str());
  // Two fields change together: user record 1 and the word local in place of the connect speed.
  Put(root / "pcboard_sys", "sysop_local", CallerPcboardSys().I16(23, 1).Text(18, "local").str());
  Put(root / "pcboard_sys", "no_caller", CallerPcboardSys().Text(18, "     ").str());

  Put(root / "pcboard_users", "caller", UsersRecord(0x10).str());
  Put(root / "pcboard_users", "blank_dates",
      UsersRecord(0x10).Text(87, "      ").Text(185, "      ").str());

  Put(root / "pcboard_dat", "crlf", PcboardDat({{29, "/bbs/USERS"}, {78, "-1"}, {90, "-1"}}));
  Put(root / "pcboard_dat", "lf", PcboardDat({{29, "C:\\PCB\\USERS"}, {78, "0"}}, 119, "\n"));
  // One line fewer than the 119 that PcboardDat writes by default.
  Put(root / "pcboard_dat", "short", PcboardDat({}, 118));

  Put(root / "pcboard_users_sys", "short_form", CallerUsersSys(1400, 258).str());
  Put(root / "pcboard_users_sys", "long_form", CallerUsersSys(1500, 285).str());
  // Only the marker byte at 258 changes; the alias text after it stays, so a reader must heed the
  // marker.
  Put(root / "pcboard_users_sys", "no_alias", CallerUsersSys(1500, 285).Text(258, "0").str());
  return 0;
}
