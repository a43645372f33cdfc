// The real program on a command line it cannot run: one line on standard
// error, exit status 2, and no session (the drop file untouched).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// TEMPORA_BIN, when set, wins over the program in the build directory.
std::string DoorBinary() {
  if (const char* bin = std::getenv("TEMPORA_BIN")) return bin;
  return std::string(TEMPORA_BINARY_DIR) + "/tempora";
}

// Binary mode keeps CR LF as written, so the result can be compared byte for byte. A file that
// cannot be opened reads as empty text.
std::string ReadText(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

TEST(RefusedCommandLine, OneLineOnStandardErrorAndExitStatusTwo) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tempora-refused-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string dropFile = "Caller's drop file, left as it is\r\n";
  std::ofstream(dir / "door.cfg") << "DOOR.SYS\r\nBBS\r\nSys\r\nOp\r\n";
  std::ofstream(dir / "DOOR.SYS", std::ios::binary) << dropFile;

  struct Case {
    std::vector<std::string> words;
    std::string line;
  };
  const Case cases[] = {
      {{"door.cfg", "/TIEM=NONE"}, "tempora: /TIEM=NONE: not an option of the door (options: "},
      {{"door.cfg", "/TIME=NOWHERE"}, "tempora: /TIME=NOWHERE: not a time route"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    const std::string errors = (dir / "stderr.txt").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The relative "door.cfg" resolves here. The child leaves through execv or _exit, so it
      // never returns into the test runner, and 101 and 102 tell a failed chdir or exec from the
      // expected status 2.
      if (chdir(dir.c_str()) != 0) _exit(101);
      // Standard input and output are the caller's; standard error a log.
      const int null = open("/dev/null", O_RDWR);
      // O_TRUNC empties the log the previous case left, since both cases use the same path.
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err, 2);
      const std::string binary = DoorBinary();
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const std::string& word : c.words) argv.push_back(const_cast<char*>(word.c_str()));
      // execv finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(102);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string text = ReadText(errors);
    EXPECT_TRUE(text.starts_with(c.line)) << text;
    // The first line feed must also be the last character. Empty text would pass here, as both
    // sides wrap to npos, so the prefix check above is what catches a silent exit.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
    EXPECT_EQ(ReadText(dir / "DOOR.SYS"), dropFile);
    EXPECT_FALSE(std::filesystem::exists(dir / "tempora.dat"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
