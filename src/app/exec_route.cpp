/*
 * Runs the sysop's program for a change and turns the way it ended into Delivered or NotDelivered.
 * Begin fixes the arguments in an ExecRun; the delivery copies them into the intent and hands them
 * to Run, and Holds gives Run those of a pending intent. The delivery keeps a reference to its
 * route, so the route must outlive it.
 */
#include "app/exec_route.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "door/door.h"
#include "dropfile/text_lines.h"
#include "machine/fault.h"
#include "machine/sysop_note.h"
#include "machine/timed_program.h"

namespace tempora {
namespace {

// What the program wrote, fit for one line of the system log.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // Control bytes become blanks, so a line feed or an escape sequence cannot break up the log
    // line. Without the unsigned cast, bytes from 0x80 up would count as below 0x20 where char is
    // signed.
    out += u < 0x20 || u == 0x7F ? ' ' : c;
  }
  return std::string(TrimBlanks(out));
}

class ExecDelivery final : public TimeDelivery {
 public:
  ExecDelivery(ExecRoute& route, ExecRun run) : route_(route), run_(std::move(run)) {}
  // The run's arguments, all of them: a killed door's change is delivered
  // again with exactly these.
  void Describe(Intent& intent) const override {
    intent.route = RoutePart::Exec;
    intent.exec = run_;
  }
  Delivery Deliver(IntentLog&) override { return route_.Run(run_); }

 private:
  ExecRoute& route_;
  ExecRun run_;
};

}  // namespace

ExecRoute::ExecRoute(std::string program, Door& door, double timeoutSeconds)
    : program_(std::move(program)),
      node_(std::to_string(door.record.nodeNumber)),
      caller_(TrimBlanks(door.record.userName)),
      dropFile_(door.record.dropFilePath),
      timeoutSeconds_(timeoutSeconds) {
  session_ = std::to_string(::getpid()) + "@" + door.machine().clock.DateText() + "T" +
             door.machine().clock.TimeText();
  struct stat st {};
  // A directory can pass the X_OK test too, hence the check for a regular file. A miss is only
  // noted; the route is built all the same.
  if (::stat(program_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::access(program_.c_str(), X_OK) != 0) {
    SysopNote("/TIME=EXEC: " + program_ +
              " is no program the door can run: every change of the caller's time will be "
              "taken back");
  }
}

std::unique_ptr<TimeDelivery> ExecRoute::Begin(int deliveredTotal, int change) {
  ExecRun run;
  run.total = deliveredTotal + change;
  run.change = change;
  // Counted up before the run, so a change that fails uses up its number and the next one gets
  // another identity.
  run.sequence = ++sequence_;
  run.caller = caller_;
  run.dropFile = dropFile_;
  run.session = session_;
  return std::make_unique<ExecDelivery>(*this, std::move(run));
}

bool ExecRoute::Holds(const Intent& intent) {
  // The question is answered by delivering again: the program really runs, with the stored
  // arguments, and sequence_ stays as it is.
  return Run(intent.exec, true) == Delivery::Delivered;
}

Delivery ExecRoute::Run(const ExecRun& change, bool again) {
  const ProgramRun run = RunTimedProgram(
      {program_, std::to_string(change.total), std::to_string(change.change), node_, change.caller,
       change.dropFile, change.session, std::to_string(change.sequence)},
      timeoutSeconds_);
  if (run.Succeeded()) return Delivery::Delivered;
  std::string note = "/TIME=EXEC: " + program_ + " " + run.Describe(timeoutSeconds_) +
                     ": the change of " + std::to_string(change.change) + " minutes (" +
                     change.session + " " + std::to_string(change.sequence) + ")" +
                     (again ? ", left by a door that was stopped," : "") +
                     " was not delivered and was taken back";
  if (run.outputBytes > 0) {
    note += "; it wrote " + std::to_string(run.outputBytes) + " bytes: " + Printable(run.output);
  }
  SysopNote(note);
  return Delivery::NotDelivered;
}

}  // namespace tempora
