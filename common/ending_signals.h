// The signals that would end the program, held over a step that must not be
// cut in two, and the thread that takes those that others send.
#pragma once

namespace zt {

// A thread's saved signal mask, kept in place so that holding signals needs no
// allocation; what it holds is the system's own.
struct SavedSignalMask {
  alignas(8) unsigned char bytes[128];
};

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

}  // namespace zt
