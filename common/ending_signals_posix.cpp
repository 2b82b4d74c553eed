#include "ending_signals.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "ending_signals_posix.h"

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

// Steps that hold every signal, in any thread, and whether a signal is ending
// the program: a thread that does not hold it may take it in the middle of
// another thread's step.
std::atomic<int> held_steps{0};
std::atomic<bool> ending{false};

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

void wait_for_held_steps() {
  ending.store(true);
  while (held_steps.load() > 0) {
    const timespec pause_for{0, 1000000};
    nanosleep(&pause_for, nullptr);
  }
}

HeldSignals::HeldSignals(Which which) : every_(which == Which::Every) {
  block(every_ ? every_holdable_signal() : sent_ending_signals(), old_);
  if (!every_) return;
  held_steps.fetch_add(1);
  if (ending.load()) {
    // Another thread is ending the program: this step never begins.
    held_steps.fetch_sub(1);
    for (;;) pause();
  }
}

HeldSignals::~HeldSignals() {
  if (every_) held_steps.fetch_sub(1);
  restore(old_);
}

void take_sent_ending_signals() {
  const sigset_t sent = sent_ending_signals();
  pthread_sigmask(SIG_UNBLOCK, &sent, nullptr);
}

}  // namespace zt
