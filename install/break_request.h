// The break request (SIGINT: Ctrl-C while the terminal is in line mode, as at
// the Y/N question; or Ctrl-C read as a raw key at a pause): the break message on screen row 24,
// the bell, the terminal given back, exit code 130. No step of the flow runs after it.
#pragma once

#include "console_window.h"

namespace install {

inline constexpr const char* kBreakMessage = "Control-Break pressed! Aborting program...";

// The bytes the break request writes, for the output mode.
std::string break_output(OutputMode mode);

// Hooks c_break to SIGINT (after the suite's cleanup hooks, so it is the one
// that runs) and to Ctrl-C at a pause.
void hook_break_request(OutputMode mode);

}  // namespace install
