#include "ending_signals.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

#include "ending_signals_posix.h"
#include "held_steps.h"

namespace zt {
namespace {

static_assert(sizeof(sigset_t) <= sizeof(SavedSignalMask::bytes) &&
              alignof(sigset_t) <= alignof(SavedSignalMask));

void block(const sigset_t& signals, SavedSignalMask& old) {
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &signals, &saved);
  std::memcpy(old.bytes, &saved, sizeof saved);
}

void restore(const SavedSignalMask& old) {
  sigset_t saved;
  std::memcpy(&saved, old.bytes, sizeof saved);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// Every signal that can be held is blocked, not ignored: whatever its action,
// it is not lost but arrives after the step. The faults a program raises
// itself stay open, since holding them is undefined.
sigset_t every_holdable_signal() {
  sigset_t all;
  sigfillset(&all);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, sig);
  return all;
}

sigset_t sent_ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSentEndingSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void pause_a_moment() {
  const timespec moment{0, 1000000};
  nanosleep(&moment, nullptr);
}

void wait_for_the_end() {
  for (;;) pause();
}

HeldSignals::HeldSignals(Which which) : every_(which == Which::Every) {
  block(every_ ? every_holdable_signal() : sent_ending_signals(), old_);
  if (every_) begin_held_step();
}

HeldSignals::~HeldSignals() {
  if (every_) end_held_step();
  restore(old_);
}

void take_sent_ending_signals() {
  const sigset_t sent = sent_ending_signals();
  pthread_sigmask(SIG_UNBLOCK, &sent, nullptr);
}

}  // namespace zt
