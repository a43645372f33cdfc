#pragma once
// The tool's commands over one account file. Each either completes or throws
// (ToolError, tempora::Fault) before it has written anything.
#include <iosfwd>
#include <string>
#include <vector>

namespace tempora::accounts_tool {

struct Context {
  std::string file = "tempora.dat";
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// args: the command and its own arguments ("set", "Ann Lee", "30").
// Returns the exit status.
int RunCommand(Context& context, const std::vector<std::string>& args);

// The usage text.
std::string Usage();

}  // namespace tempora::accounts_tool
