#pragma once
// The two ways a session stops early.
//
// Fault: a file, device or arithmetic failure deep down, carrying the run-time
// error number (53 file not found, 6 overflow, ...) and, when the thrower
// knows it, the location number. The error trap at the top fills in the
// location of the module it guards when the thrower left it 0.
//
// SessionEnd: thrown by the operations that never return (EndSession,
// HandleCarrierLoss, ReportError, ExitProgram) after they have done their
// work; only the entry point (and tests) catch it.
#include <stdexcept>
#include <string>
#include <string_view>

namespace tempora {

class Fault : public std::runtime_error {
 public:
  Fault(int errorNumber, int location, const std::string& what = {})
      : std::runtime_error(what.empty() ? "error " + std::to_string(errorNumber) : what),
        errorNumber_(errorNumber),
        location_(location) {}
  int errorNumber() const { return errorNumber_; }
  int location() const { return location_; }
  void setLocation(int location) { location_ = location; }
  // What to call the failure when the error number's own text would say
  // something else ("File too large" under error 61, whose text is "Disk
  // Full"); empty: the number's text.
  std::string_view message() const { return message_; }
  void setMessage(std::string_view message) { message_ = message; }

 private:
  int errorNumber_;
  int location_;
  std::string_view message_;  // a literal
};

// Run-time error numbers the program reports.
namespace err {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int OutOfMemory = 7;
inline constexpr int Overflow = 6;
inline constexpr int BadFileNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIo = 57;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
}  // namespace err

// Maps an errno from a failed file operation to the run-time error number.
int ErrorNumberFromErrno(int e);
// Throws errno `e` as a Fault: its error number, `location` (0 when none),
// the description "`what`: the system's text for `e`" and, where the
// number's text would mislead, the errno's own name for it as the message.
[[noreturn]] void ThrowErrno(int e, std::string_view what, int location = 0);

struct SessionEnd {
  int exitCode = 0;
};

}  // namespace tempora
