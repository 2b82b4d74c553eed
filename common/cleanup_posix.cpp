#include "cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "ending_signals_posix.h"

namespace zt {
namespace {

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

void cleanup_at_exit() {
  run_cleanup();
}

void on_fatal_signal(int sig) {
  // The steps under way end first, so that none is cut in two; the ones
  // that would begin wait for the end (HeldSignals).
  wait_for_held_steps();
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

void set_terminal_restore(RestoreFn fn) {
  install_cleanup_hooks();
  terminal_restore.store(fn);
}

}  // namespace zt
