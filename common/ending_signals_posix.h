// What the cleanup's signal handler (cleanup_posix.cpp) shares with the
// holding of the ending signals (ending_signals_posix.cpp).
#pragma once

#include <signal.h>

namespace zt {

// The signals that others send to end the program.
inline constexpr int kSentEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Marks the program as ending and waits until no step that holds every
// signal is under way; a step that would begin from now on waits for the end
// instead (async-signal-safe).
void wait_for_held_steps();

}  // namespace zt
