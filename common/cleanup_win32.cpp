// Windows has no signals that end a program: Ctrl-C, Ctrl-Break and closing
// the console window (or logging off, shutting down) are control events,
// handled on a thread the system starts for each. The handler waits for the
// steps under way to end, runs the cleanup and ends the program as an unhandled
// Ctrl-C does (STATUS_CONTROL_C_EXIT).
#include "cleanup.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ending_signals_win32.h"
#include "utf16_win32.h"

namespace zt {
namespace {

constexpr int kSlots = kTemporarySlots;
// A name as the system takes it, made when the temporary is registered so
// that the handler needs no allocation.
constexpr std::size_t kPathMax = 32768;
wchar_t temp_paths[kSlots][kPathMax];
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

BOOL WINAPI on_control_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // The steps under way end first, so that none is cut in two; the ones that
  // would begin wait for the end (HeldSignals).
  wait_for_held_steps();
  run_cleanup();
  // As a signal's default action: no exit handlers, which could wait on a
  // lock that a thread of the program holds.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

}  // namespace

void run_cleanup() {
  for (int i = 0; i < kSlots; ++i) {
    if (temp_slots[i].exchange(kFree) == kHeld) DeleteFileW(temp_paths[i]);
  }
  if (RestoreFn fn = terminal_restore.load()) fn();
}

void install_cleanup_hooks() {
  if (hooks_installed.exchange(true)) return;
  std::atexit(cleanup_at_exit);
  SetConsoleCtrlHandler(on_control_event, TRUE);
}

int register_temporary(const char* path) {
  install_cleanup_hooks();
  const std::wstring wide = to_utf16(path);
  if (wide.empty() || wide.size() >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int free = kFree;
    if (!temp_slots[i].compare_exchange_strong(free, kClaimed)) continue;
    std::memcpy(temp_paths[i], wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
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
