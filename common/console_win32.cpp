// The console on Windows: standard handles through the C runtime's
// descriptors 0, 1 and 2 (in binary mode), a console told apart from a file,
// a pipe or NUL by its console mode, and waits on its input events.
#include "console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "cleanup.h"
#include "console_system.h"
#include "console_win32.h"

namespace zt {
namespace {

HANDLE handle_of(int fd) {
  const std::intptr_t handle = _get_osfhandle(fd);
  // -2: a standard stream the program was started without.
  return handle == -1 || handle == -2 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

bool is_console(int fd) {
  DWORD mode = 0;
  const HANDLE handle = handle_of(fd);
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The console as the program found it, saved before the first change. Set on
// the main thread before the restore is registered, read by the cleanup.
struct FoundConsole {
  bool input_saved = false;
  DWORD input_mode = 0;
  bool output_saved = false;
  DWORD output_mode = 0;
  UINT output_code_page = 0;
};
FoundConsole found;

// Waits for a key press on the console: an event that gives no byte to a
// read (a key let go, the mouse, the focus) is taken off and passed over.
bool console_key_within(HANDLE in, int timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    while (PeekConsoleInputW(in, &record, 1, &count) != 0 && count == 1) {
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      if (record.EventType == KEY_EVENT && key.bKeyDown && key.uChar.UnicodeChar != 0) return true;
      ReadConsoleInputW(in, &record, 1, &count);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    if (WaitForSingleObject(in, static_cast<DWORD>(deadline - now)) != WAIT_OBJECT_0) return false;
  }
}

// A pipe has bytes, or its writer is gone (the read then ends the input).
bool pipe_bytes_within(HANDLE in, int timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    DWORD available = 0;
    if (PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr) == 0 || available > 0)
      return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(1);
  }
}

}  // namespace

std::string_view console_line_end() {
  static const bool on_console = is_console(1);
  return on_console ? "\r\n" : "\n";
}

bool give_back_to_stdin(std::size_t count) {
  LARGE_INTEGER back{};
  back.QuadPart = -static_cast<LONGLONG>(count);
  return SetFilePointerEx(handle_of(0), back, nullptr, FILE_CURRENT) != 0;
}

bool keep_standard_descriptors() {
  FILE* const streams[] = {stdin, stdout, stderr};
  for (int fd = 0; fd <= 2; ++fd) {
    if (handle_of(fd) == INVALID_HANDLE_VALUE) {
      const int null = _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
      if (null < 0) return false;
      const bool placed = null == fd || _dup2(null, fd) == 0;
      if (null != fd) _close(null);
      if (!placed) return false;
      // A stream the runtime set up without a handle takes the new one where
      // the runtime can reopen it (Wine's cannot); one it cannot reopen
      // reads and writes nothing, as NUL would.
      if (_fileno(streams[fd]) != fd) (void)std::freopen("NUL", fd == 0 ? "rb" : "wb", streams[fd]);
    }
    _setmode(fd, _O_BINARY);
  }
  return true;
}

// Where the bytes come from decides how far ahead they may be read.
StdinReader::Source StdinReader::stdin_source() {
  if (is_console(0)) return StdinReader::Source::Terminal;
  if (GetFileType(handle_of(0)) == FILE_TYPE_DISK) return StdinReader::Source::File;
  return StdinReader::Source::Stream;
}

bool StdinReader::fill(int timeout_ms) {
  if (end_) return false;
  if (source_ == Source::Unknown) source_ = stdin_source();
  const HANDLE in = handle_of(0);
  if (timeout_ms >= 0) {
    const bool ready = source_ == Source::Terminal ? console_key_within(in, timeout_ms)
                       : source_ == Source::Stream ? pipe_bytes_within(in, timeout_ms)
                                                   : true;
    if (!ready) return false;
  }
  // A pipe cannot give back what was read past a line end.
  const DWORD wanted = source_ == Source::Stream ? 1 : DWORD{sizeof buffer_};
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    if (ReadFile(in, buffer_, wanted, &got, nullptr) != 0 && got > 0) {
      pos_ = 0;
      len_ = got;
      return true;
    }
    // Ctrl-C cuts a console's line read short: the control handler is
    // ending the program meanwhile, and the input has not ended. Anything
    // else that reads nothing is the end, as on POSIX: a pipe whose writer is
    // gone (Wine gives success and no bytes there), a file's end.
    if (source_ == Source::Terminal && GetLastError() == ERROR_OPERATION_ABORTED) {
      Sleep(50);
      continue;
    }
    end_ = true;
    return false;
  }
}

bool stdin_is_terminal() {
  return is_console(0);
}

bool stdout_is_terminal() {
  return is_console(1);
}

std::optional<TerminalSize> stdout_terminal_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(handle_of(1), &info) == 0) return std::nullopt;
  const SMALL_RECT& window = info.srWindow;
  return TerminalSize{static_cast<std::uint16_t>(window.Right - window.Left + 1),
                      static_cast<std::uint16_t>(window.Bottom - window.Top + 1)};
}

bool enable_terminal_sequences() {
  const HANDLE out = handle_of(1);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) == 0) return false;
  if (!found.output_saved) {
    found.output_mode = mode;
    found.output_code_page = GetConsoleOutputCP();
    found.output_saved = true;
    set_terminal_restore(give_console_back);
  }
  if (SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0)
    return false;
  // The panel's line characters in UTF-8; a console that refuses shows them
  // from the VT100's line-drawing set instead (locale_is_utf8).
  SetConsoleOutputCP(CP_UTF8);
  return true;
}

// The console's output code page stands for the user's locale.
bool locale_is_utf8() {
  return GetConsoleOutputCP() == CP_UTF8;
}

bool console_input_raw(bool raw) {
  const HANDLE in = handle_of(0);
  DWORD mode = 0;
  if (GetConsoleMode(in, &mode) == 0) return false;
  if (!found.input_saved) {
    found.input_mode = mode;
    found.input_saved = true;
    set_terminal_restore(give_console_back);
  }
  if (!raw) return SetConsoleMode(in, found.input_mode) != 0;
  const DWORD keys =
      (mode & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT}) |
      ENABLE_VIRTUAL_TERMINAL_INPUT;
  if (SetConsoleMode(in, keys) != 0) return true;
  // A console older than virtual-terminal input gives the plain keys only.
  return SetConsoleMode(in, keys & ~DWORD{ENABLE_VIRTUAL_TERMINAL_INPUT}) != 0;
}

void give_console_back() {
  if (found.input_saved) SetConsoleMode(handle_of(0), found.input_mode);
  if (found.output_saved) {
    SetConsoleMode(handle_of(1), found.output_mode);
    SetConsoleOutputCP(found.output_code_page);
  }
}

}  // namespace zt
