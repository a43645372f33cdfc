// A LOCAL session started where there is no terminal (a cron job, `su -c`
// without a pty) has nobody to answer it: it says so and ends at once
// instead of waiting out the input field's time-out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string DoorBinary() {
  if (const char* bin = std::getenv("TEMPORA_BIN")) return bin;
  return std::string(TEMPORA_BINARY_DIR) + "/tempora";
}

TEST(LocalWithoutTerminal, SaysSoAndEndsAtOnceWithExitCodeZero) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tempora-notty-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string errors = (dir / "stderr.txt").string();
  const std::string binary = DoorBinary();

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    if (chdir(dir.c_str()) != 0) _exit(101);
    const int null = open("/dev/null", O_RDWR);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    execl(binary.c_str(), binary.c_str(), "LOCAL", static_cast<char*>(nullptr));
    _exit(102);
  }
  int status = 0;
  for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(50'000);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the door waited for a caller who cannot answer";
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(seconds, 5.0);
  std::stringstream text;
  text << std::ifstream(errors).rdbuf();
  EXPECT_NE(text.str().find("no local console"), std::string::npos) << text.str();
  EXPECT_FALSE(std::filesystem::exists(dir / "tempora.dat"));
  std::filesystem::remove_all(dir);
}

}  // namespace
