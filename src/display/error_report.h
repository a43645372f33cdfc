#pragma once
// The run-time error messages and the line the error log gets.
#include <string>
#include <string_view>

namespace tempora {

// The message for a run-time error number; "Undefined error" for any other.
std::string_view ErrorMessage(int errorNumber);

// "Archway: ERROR #  53  in Line 30  ON 12-21-1994 AT 10:22:33", without the line end.
std::string ErrorLogLine(int errorNumber, int location, std::string_view date,
                         std::string_view time);

class Clock;
class Console;

// Appends the line for `errorNumber` at `location`, dated by `clock`, to the
// error log in the current directory. When the log cannot be written, the
// system log says why.
void AppendErrorLog(int errorNumber, int location, Clock& clock);
// A note for the sysop in the same log, for what keeps the session going but
// must not go unseen: "Archway: NOTE <text> ON mm-dd-yyyy AT hh:mm:ss".
void AppendErrorLogNote(std::string_view text, Clock& clock);

// The big blinking "ERROR!" of the error screens, drawn on the local
// console, with the cursor left where the message under it starts.
void DrawErrorBanner(Console& console);

inline constexpr std::string_view kErrorLogName = "ARCHWY.ERR";

}  // namespace tempora
