#pragma once
// Location numbers the framework reports with a failure: the step of the
// operation that was running. Start-up numbers its steps 1 to 11.
namespace tempora::loc {

inline constexpr int kDosCheck = 1;
inline constexpr int kCommandLine = 3;
inline constexpr int kConfiguration = 6;
inline constexpr int kDropFile = 7;
inline constexpr int kPort = 10;

inline constexpr int kEndSession = 12;
inline constexpr int kEndWriteBack = 15;

inline constexpr int kInputLine = 1000;
inline constexpr int kCheckSessionLimits = 1050;
inline constexpr int kPortRefresh = 1060;
inline constexpr int kPrompts = 1100;
inline constexpr int kShowTextFile = 1150;
inline constexpr int kShowRawFile = 1200;

}  // namespace tempora::loc
