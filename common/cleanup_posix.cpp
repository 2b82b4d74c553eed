#include "cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

constexpr int kSlots = kTemporarySlots;
constexpr std::size_t kPathMax = 4096;
char temp_paths[kSlots][kPathMax];
// A slot is claimed before its path is written and holds a temporary only
// once the path is complete, so that two threads never take one slot and the
// handler never removes a name half written.
enum Slot : int { kFree, kClaimed, kHeld };
std::atomic<int> temp_slots[kSlots];
std::atomic<RestoreFn> terminal_restore{nullptr};
bool hooks_installed = false;
constexpr int kSentEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Steps that hold every signal, in any thread, and whether a signal is ending
// the program: a thread that does not hold it may take it in the middle of
// another thread's step.
std::atomic<int> held_steps{0};
std::atomic<bool> ending{false};

void cleanup_at_exit() {
  run_cleanup();
}

void on_fatal_signal(int sig) {
  ending.store(true);
  // The steps under way end first, so that none is cut in two; the ones
  // that would begin wait for the end (HeldSignals).
  while (held_steps.load() > 0) {
    const timespec pause_for{0, 1000000};
    nanosleep(&pause_for, nullptr);
  }
  run_cleanup();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void run_cleanup() {
  for (int i = 0; i < kSlots; ++i) {
    if (temp_slots[i].exchange(kFree) == kHeld) unlink(temp_paths[i]);
  }
  if (RestoreFn fn = terminal_restore.load()) fn();
}

void install_cleanup_hooks() {
  if (hooks_installed) return;
  hooks_installed = true;
  std::atexit(cleanup_at_exit);
  // Past a file size limit a write then fails and is reported, instead of the
  // signal ending the program with its temporaries left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const auto hook = [](int sig) {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;  // keep what the caller chose to ignore
    sigaction(sig, &action, nullptr);
  };
  for (int sig : kSentEndingSignals) hook(sig);
  hook(SIGPIPE);
}

int register_temporary(const char* path) {
  install_cleanup_hooks();
  const std::size_t length = std::strlen(path);
  if (length >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int free = kFree;
    if (!temp_slots[i].compare_exchange_strong(free, kClaimed)) continue;
    std::memcpy(temp_paths[i], path, length + 1);
    temp_slots[i].store(kHeld);
    return i;
  }
  return -1;
}

void release_temporary(int slot) {
  if (slot >= 0 && slot < kSlots) temp_slots[slot].store(kFree);
}

namespace {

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

void set_terminal_restore(RestoreFn fn) {
  install_cleanup_hooks();
  terminal_restore.store(fn);
}

}  // namespace zt
