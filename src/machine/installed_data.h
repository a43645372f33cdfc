#pragma once
// Where the installed door keeps its shared files (the display files the
// door directory may lack): found from where the program itself lies, so a
// copy installed under any prefix finds its own.
#include <string>
#include <string_view>

namespace tempora {

// `relativeToProgram` (such as "../share/tempora") taken from the directory
// of the running program when that names a directory; otherwise `configured`,
// the directory the build was configured to install into.
std::string InstalledDataDir(std::string_view relativeToProgram, std::string_view configured);

// The directory of the running program (from /proc/self/exe), or empty when
// the system does not say.
std::string ProgramDir();

}  // namespace tempora
