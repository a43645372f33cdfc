#pragma once
// Location numbers the framework reports with a failure: the step of the
// operation that was running. Start-up numbers its steps 1 to 11.
namespace tempora::loc {

inline constexpr int kDosCheck = 1;
inline constexpr int kCommandLine = 3;
inline constexpr int kConfiguration = 6;
inline constexpr int kPort = 10;

inline constexpr int kEndSession = 12;

inline constexpr int kShowTextFile = 1150;
inline constexpr int kShowRawFile = 1200;

}  // namespace tempora::loc
