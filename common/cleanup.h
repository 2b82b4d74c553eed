// Work that must happen on every way out of a program: temporary files are
// removed and the terminal is given back, at a normal exit, an early end
// (end_program, program_end.h) and a signal that ends the program. (Holding
// those signals over a step: ending_signals.h.)
#pragma once

namespace zt {

// Installs the exit and signal hooks once (and makes a write past a file size
// limit fail instead of killing); safe to call repeatedly.
void install_cleanup_hooks();

// The temporaries held at once: a fixed table, so that the signal handler
// needs no allocation and no locks.
inline constexpr int kTemporarySlots = 8;

// A temporary file to remove unless it is released first. The path is copied.
// Returns a slot number for release_temporary, or -1 when all slots are busy.
// Threads may register and release at once.
int register_temporary(const char* path);
void release_temporary(int slot);

// Called with no arguments on every way out (async-signal-safe code only).
using RestoreFn = void (*)();
void set_terminal_restore(RestoreFn fn);

// Runs the cleanup now (removes temporaries, restores the terminal).
void run_cleanup();

}  // namespace zt
