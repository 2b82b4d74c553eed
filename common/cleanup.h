// Work that must happen on every way out of a program: temporary files are
// removed and the terminal is given back, at a normal exit, an early end
// (end_program, program_end.h) and a signal that ends the program.
#pragma once

#include <signal.h>

namespace zt {

// Installs the exit and signal hooks once (and makes a write past a file size
// limit fail instead of killing); safe to call repeatedly.
void install_cleanup_hooks();

// A temporary file to remove unless it is released first. The path is copied.
// Returns a slot number for release_temporary, or -1 when all slots are busy.
// Threads may register and release at once.
int register_temporary(const char* path);
void release_temporary(int slot);

// Called with no arguments on every way out (async-signal-safe code only).
using RestoreFn = void (*)();
void set_terminal_restore(RestoreFn fn);

// Holds the signals that would end the program (they are blocked, and arrive
// when it is destroyed) over a step that must not be cut in two, such as the
// renames that put a dictionary and its registry in place together.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

// The signals that others send to end the program (an interrupt, a hang-up,
// a termination, a quit): unlike SIGPIPE, which a thread's own write raises
// in that thread, each may be taken by any thread that does not block it.
sigset_t sent_ending_signals();

// Runs the cleanup now (removes temporaries, restores the terminal).
void run_cleanup();

}  // namespace zt
