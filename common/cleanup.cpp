#include "cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace zt {
namespace {

// Fixed storage, so the signal handler needs no allocation and no locks.
constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;
char temp_paths[kSlots][kPathMax];
std::atomic<bool> temp_used[kSlots];
std::atomic<RestoreFn> terminal_restore{nullptr};
bool hooks_installed = false;

void cleanup_at_exit() {
  run_cleanup();
}

void on_fatal_signal(int sig) {
  run_cleanup();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void run_cleanup() {
  for (int i = 0; i < kSlots; ++i) {
    if (temp_used[i].exchange(false)) unlink(temp_paths[i]);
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
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // keep what the caller chose to ignore
    sigaction(sig, &action, nullptr);
  }
}

int register_temporary(const char* path) {
  install_cleanup_hooks();
  const std::size_t length = std::strlen(path);
  if (length >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (temp_used[i].load()) continue;
    std::memcpy(temp_paths[i], path, length + 1);
    temp_used[i].store(true);
    return i;
  }
  return -1;
}

void release_temporary(int slot) {
  if (slot >= 0 && slot < kSlots) temp_used[slot].store(false);
}

HeldSignals::HeldSignals() {
  // Every signal that can be held is blocked, not ignored: whatever its
  // action, it is not lost but arrives after the step. The faults a program
  // raises itself stay open, since holding them is undefined.
  sigset_t all;
  sigfillset(&all);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, sig);
  pthread_sigmask(SIG_BLOCK, &all, &old_);
}

HeldSignals::~HeldSignals() {
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

void set_terminal_restore(RestoreFn fn) {
  install_cleanup_hooks();
  terminal_restore.store(fn);
}

}  // namespace zt
