#pragma once
// A sysop's program run to its end within a time limit: no shell between
// (the arguments reach it as given), standard input from /dev/null, standard
// output and error read by the door and kept only in part, no other
// descriptor of the door inherited, its own process group, which is killed
// when the time is up.
#include <cstddef>
#include <string>
#include <vector>

namespace tempora {

struct ProgramRun {
  enum class Outcome { Exited, Signalled, TimedOut, NotStarted };
  Outcome outcome = Outcome::NotStarted;
  // Exited: the exit status; Signalled: the signal; NotStarted: the errno.
  int code = 0;
  // The first bytes it wrote (standard output and error together), and how
  // many it wrote in all.
  std::string output;
  std::size_t outputBytes = 0;

  bool Succeeded() const { return outcome == Outcome::Exited && code == 0; }
  // "exited with 3", "killed by signal 9", "still running after 5 seconds",
  // "could not be started: No such file or directory".
  std::string Describe(double timeoutSeconds) const;
};

// Runs argv[0] with argv (argv[0] a path: no search of PATH) and waits for
// it at most `timeoutSeconds` of the monotonic clock.
ProgramRun RunTimedProgram(const std::vector<std::string>& argv, double timeoutSeconds,
                           std::size_t keepOutput = 200);

}  // namespace tempora
