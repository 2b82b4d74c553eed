// The cleanup's table of temporaries and its terminal restore, the same on
// every system; how the system's ending events reach it, and how a file is
// removed, is each system's (cleanup_system.h).
#include "cleanup.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "cleanup_system.h"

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
std::atomic<bool> hooks_installed{false};

void cleanup_at_exit() {
  run_cleanup();
}

}  // namespace

void run_cleanup() {
  for (int i = 0; i < kSlots; ++i) {
    if (temp_slots[i].exchange(kFree) == kHeld) remove_temporary_file(temp_paths[i]);
  }
  if (RestoreFn fn = terminal_restore.load()) fn();
}

void install_cleanup_hooks() {
  if (hooks_installed.exchange(true)) return;
  std::atexit(cleanup_at_exit);
  hook_ending_events();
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
