// The suite's one way out of a program. A program's main and its flow (the
// file that runs its steps: XLATE's and IMTAB2's main.cpp, IMTAB1's
// build_flow.cpp, install's main.cpp) end the run here, or main returns its
// code; the code below them (coders, readers, writers, the rest of common/)
// reports what happened and never ends the program. The exceptions are the
// installer's break request, a signal handler, which must leave with _exit,
// and the user's request to stop at a key prompt (Ctrl-C, stop_on_request
// below), which ends the run wherever the prompt is.
#pragma once

#include <string_view>

namespace zt {

// Prints the last words exactly as they stand (the caller's own line ends;
// nothing when empty), flushes the console and ends the program with the exit
// code. The cleanup hooks run on the way (cleanup.h): temporaries not put in
// place are removed and the terminal's settings given back.
[[noreturn]] void end_program(int code, std::string_view last_words = {});

// The user's request to stop (Ctrl-C at a key prompt). A program with a break
// message of its own sets its handler, which must not return; without one
// the program ends with exit code 130, the cleanup hooks run on the way.
using StopHandler = void (*)();
void set_stop_handler(StopHandler handler);
[[noreturn]] void stop_on_request();

}  // namespace zt
