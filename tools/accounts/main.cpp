// tempora-accounts: the sysop's view of the door's account file.
#include <sys/stat.h>

#include <iostream>
#include <string>
#include <vector>

#include "accounts/commands.h"
#include "accounts/owned_files.h"
#include "accounts/values.h"
#include "machine/door_identity.h"
#include "machine/fault.h"
#include "machine/paths.h"

int main(int argc, char** argv) {
  using namespace tempora::accounts_tool;
  Context context{"tempora.dat", std::cin, std::cout, std::cerr};
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (args.empty() && a == "--file") {
      if (i + 1 >= argc) {
        std::cerr << "tempora-accounts: --file needs a path\n" << Usage();
        return kExitUsage;
      }
      context.file = argv[++i];
    } else if (args.empty() && a.rfind("--file=", 0) == 0) {
      context.file = a.substr(7);
    } else if (args.empty() && (a == "--help" || a == "-h")) {
      std::cout << Usage();
      return 0;
    } else {
      args.push_back(a);
    }
  }
  // Run as root, every command acts as the owner of the account file's
  // directory: the files it makes are then that user's, and nothing planted
  // there is followed with root's rights.
  if (const std::string refused =
          tempora::TakeDirectoryOwnersIdentity(tempora::DirectoryOf(context.file));
      !refused.empty()) {
    std::cerr << "tempora-accounts: not run as root for the door directory's owner: " << refused
              << "\n";
    return 1;
  }
  // A directory is no account file; the door directory's is tempora.dat.
  if (struct stat st{}; ::stat(context.file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::cerr << "tempora-accounts: " << context.file
              << " is a directory: --file names the account file (such as " << context.file
              << "/tempora.dat)\n";
    return kExitUsage;
  }
  try {
    const int status = RunCommand(context, args);
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "tempora-accounts: cannot write the output\n";
      return 1;
    }
    return status;
  } catch (const ToolError& e) {
    std::cerr << "tempora-accounts: " << e.what() << "\n";
    return e.exitCode();
  } catch (const tempora::Fault& e) {
    // 75 is the door's "Path/File access error": say whose the files are.
    std::cerr << "tempora-accounts: " << e.what()
              << (e.errorNumber() == 75 ? RunAsHint(context.file) : "") << "\n";
    return 1;
  }
}
