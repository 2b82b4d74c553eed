// The signals that the cleanup's handler (cleanup_posix.cpp) and the holding
// of the ending signals (ending_signals_posix.cpp) both know.
#pragma once

#include <signal.h>

namespace zt {

// The signals that others send to end the program.
inline constexpr int kSentEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace zt
