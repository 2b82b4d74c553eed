// The break request on Windows: Ctrl-C or Ctrl-Break at the console while it
// reads a line (a console control event, on a thread of the system's own), or
// Ctrl-C read as a raw key at a pause.
#include "break_request.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "cleanup.h"
#include "exit_codes.h"
#include "held_steps.h"
#include "program_end.h"

namespace install {
namespace {

// Made before the hook is set, so that the handler needs no allocation.
char break_bytes[256];
DWORD break_length = 0;

constexpr DWORD kToneMs = 200;

void c_break() {
  // As a signal held over a step: the step ends first.
  zt::wait_for_held_steps_alone();
  const auto out = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  const char* p = break_bytes;
  DWORD left = break_length;
  while (left > 0) {
    DWORD written = 0;
    if (WriteFile(out, p, left, &written, nullptr) == 0 || written == 0) break;
    p += written;
    left -= written;
  }
  // The tone (the bell is in the bytes on a console) lasts 200 ms.
  Sleep(kToneMs);
  zt::run_cleanup();  // temporaries removed, the console's modes back
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(zt::kExitBreak));
}

// Closing the console, logging off and shutting down are the cleanup's own
// events; a break is Ctrl-C or Ctrl-Break.
BOOL WINAPI on_control_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  c_break();
  return TRUE;
}

}  // namespace

void hook_break_request(OutputMode mode) {
  const std::string bytes = break_output(mode);
  const std::size_t length = std::min(bytes.size(), sizeof break_bytes);
  std::memcpy(break_bytes, bytes.data(), length);
  break_length = static_cast<DWORD>(length);
  // The handler added last is asked first: this one, before the cleanup's.
  // A console started with Ctrl-C ignored sends this program none.
  zt::install_cleanup_hooks();
  zt::set_stop_handler([] { c_break(); });
  SetConsoleCtrlHandler(on_control_event, TRUE);
}

}  // namespace install
