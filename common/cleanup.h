// Work that must happen on every way out of a program: temporary files are
// removed and the terminal is given back, at a normal exit, an early end
// (end_program, program_end.h) and a signal that ends the program.
#pragma once

namespace zt {

// A thread's saved signal mask, kept in place so that holding signals needs no
// allocation; what it holds is the system's own.
struct SavedSignalMask {
  alignas(8) unsigned char bytes[128];
};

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

// Holds signals over a step (they are blocked, and arrive when it is
// destroyed; one that another thread takes meanwhile waits for the step). Every: the signals that
// would end the program, over a step that must not be cut in two, such as the renames that put a
// dictionary and its registry in place together. SentEnding: those that others send to end the
// program (an interrupt, a hang-up, a termination, a quit), which, unlike
// SIGPIPE that a thread's own write raises in that thread, may be taken by
// any thread that does not block them: held by this thread so that another
// that lets them in (take_sent_ending_signals) takes them.
class HeldSignals {
 public:
  enum class Which { Every, SentEnding };
  explicit HeldSignals(Which which = Which::Every);
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  bool every_;
  SavedSignalMask old_;
};

// Lets the signals that others send to end the program into the calling
// thread.
void take_sent_ending_signals();

// Runs the cleanup now (removes temporaries, restores the terminal).
void run_cleanup();

}  // namespace zt
