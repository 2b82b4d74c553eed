// Windows has no signals that end a program: Ctrl-C, Ctrl-Break and closing
// the console window (or logging off, shutting down) are control events,
// handled on a thread the system starts for each. The handler waits for the
// steps under way to end, runs the cleanup and ends the program with the exit
// code a shell gives for the matching signal.
#include "cleanup.h"

#include <windows.h>

#include "cleanup_system.h"
#include "exit_codes.h"
#include "held_steps.h"
#include "utf16_win32.h"

namespace zt {
namespace {

constexpr UINT kExitHangUp = 129;

// The exit codes a POSIX shell reports for the signals that stand for these
// events: 130 for Ctrl-C (SIGINT, also the suite's kExitBreak), 129 for the
// console gone (SIGHUP), so that scripts see the same code on both systems.
BOOL WINAPI on_control_event(DWORD event) {
  UINT code = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      code = kExitBreak;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      code = kExitHangUp;
      break;
    default:
      return FALSE;
  }
  // The steps under way end first, so that none is cut in two; the ones that
  // would begin wait for the end (HeldSignals).
  wait_for_held_steps_alone();
  run_cleanup();
  // As a signal's default action: no exit handlers, which could wait on a
  // lock that a thread of the program holds.
  TerminateProcess(GetCurrentProcess(), code);
  return TRUE;
}

// One name at a time is made wide here: the cleanup runs once, from one
// thread (the handler's, or the main thread's at the exit).
wchar_t wide_path[32768];

}  // namespace

void hook_ending_events() {
  SetConsoleCtrlHandler(on_control_event, TRUE);
}

// The name read as the files code reads it (system_text).
void remove_temporary_file(const char* path) {
  constexpr int kRoom = static_cast<int>(sizeof wide_path / sizeof wide_path[0]) - 1;
  const int length = system_text_into(path, wide_path, kRoom);
  if (length <= 0) return;
  wide_path[length] = L'\0';
  DeleteFileW(wide_path);
}

}  // namespace zt
