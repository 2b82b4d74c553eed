// The suite's exit codes: a caller can tell success from failure.
#pragma once

namespace zt {

inline constexpr int kExitOk = 0;      // the job was done
inline constexpr int kExitFailed = 1;  // any error, a No, end of input where an answer was needed
inline constexpr int kExitUsage = 2;   // after the usage text
inline constexpr int kExitBreak =
    130;  // the user's request to stop (Ctrl-C), the installer's break

}  // namespace zt
