// Windows names the running program's file through GetModuleFileNameW.
#include "program_folder.h"

#include <windows.h>

#include <string>

#include "utf16_win32.h"

namespace zt {

std::optional<std::string> program_folder() {
  // A path may be longer than MAX_PATH: grow the buffer until it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0) return std::nullopt;
    if (length < size) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return std::nullopt;  // the longest path Windows has
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::nullopt;
  path.resize(slash == 0 || path[slash - 1] == L':' ? slash + 1 : slash);
  return to_utf8(path);
}

}  // namespace zt
